#include "platform/ui/NaturalCompare.h"

#include <QCollator>
#include <QString>
#include <algorithm>
#include <vector>

namespace Platform::Ui {

namespace {

QString toKeyString(std::wstring_view text) {
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The compatibility decomposition splits width forms, ligatures and accented letters into their base
// letters and marks; then the marks and every character that is no letter or digit go.
QString sortKey(std::wstring_view text) {
    const QString folded = toKeyString(text).normalized(QString::NormalizationForm_KD).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (QChar ch : folded) {
        if (!ch.isLetterOrNumber()) continue;
        if (ch.unicode() >= 0x30A1 && ch.unicode() <= 0x30F6) ch = QChar(ch.unicode() - 0x60);
        key.append(ch);
    }
    return key;
}

// The marks that follow each letter or digit of the sort key, one text per letter (empty for none).
std::vector<QString> markKey(std::wstring_view text) {
    const QString folded = toKeyString(text).normalized(QString::NormalizationForm_KD).toCaseFolded();
    std::vector<QString> marks;
    for (QChar ch : folded) {
        if (ch.isMark()) {
            if (!marks.empty()) marks.back().append(ch);
        } else if (ch.isLetterOrNumber()) {
            marks.emplace_back();
        }
    }
    return marks;
}

int compareMarks(const std::vector<QString>& a, const std::vector<QString>& b) {
    const QString none;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString& markA = i < a.size() ? a[i] : none;
        const QString& markB = i < b.size() ? b[i] : none;
        if (markA != markB) return markA < markB ? -1 : 1;
    }
    return 0;
}

int compareKeys(const QString& a, const QString& b) {
    // A collator is not to be shared between threads; each thread keeps its own.
    thread_local QCollator collator;
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit();
        const bool digitB = b[j].isDigit();
        qsizetype endA = i;
        qsizetype endB = j;
        while (endA < a.size() && a[endA].isDigit() == digitA) ++endA;
        while (endB < b.size() && b[endB].isDigit() == digitB) ++endB;
        const QString runA = a.mid(i, endA - i);
        const QString runB = b.mid(j, endB - j);
        int result = 0;
        if (digitA && digitB) {
            qsizetype zerosA = 0;
            qsizetype zerosB = 0;
            while (zerosA + 1 < runA.size() && runA[zerosA] == u'0') ++zerosA;
            while (zerosB + 1 < runB.size() && runB[zerosB] == u'0') ++zerosB;
            const QString valueA = runA.mid(zerosA);
            const QString valueB = runB.mid(zerosB);
            result = valueA.size() != valueB.size() ? (valueA.size() < valueB.size() ? -1 : 1)
                                                    : QString::compare(valueA, valueB);
        } else if (digitA != digitB) {
            result = digitA ? -1 : 1;
        } else {
            result = collator.compare(runA, runB);
        }
        if (result != 0) return result < 0 ? -1 : 1;
        i = endA;
        j = endB;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace

int compareNaturalText(std::wstring_view a, std::wstring_view b) { return compareKeys(sortKey(a), sortKey(b)); }

int compareNaturalTextWithMarks(std::wstring_view a, std::wstring_view b) {
    const int result = compareNaturalText(a, b);
    return result != 0 ? result : compareMarks(markKey(a), markKey(b));
}

}  // namespace Platform::Ui
