/*
 * Builds the table of wipes and answers look-ups in it by position or by name. A transition's
 * value is its position in entries_, so index_ must be rebuilt whenever the entries change.
 */
#include "media/resource/TransitionList.h"

#include <cmath>

#include "media/resource/PathData.h"
#include "system/File.h"
#include "system/FileName.h"

namespace Resource {

// Built-in entries keep pointers into paths, so that list must outlive this one.
void TransitionList::load(const BuiltinPathList& paths) {
    struct Builtin {
        const wchar_t* name;
        std::size_t path;
        float scale;
        TransitionKind kind;
    };
    static const Builtin kBuiltins[] = {
        {L"ワイプ(円)", 0, std::sqrt(2.0f), TransitionKind::Shape},
        {L"ワイプ(四角)", 7, 2.0f, TransitionKind::Shape},
        {L"ワイプ(時計)", 1, 1.0f, TransitionKind::Clock},
        {L"ワイプ(横)", 1, 1.0f, TransitionKind::Horizontal},
        {L"ワイプ(縦)", 1, 1.0f, TransitionKind::Vertical},
        {L"ワイプ(星型)", 5, 3.0f, TransitionKind::Shape},
        {L"ワイプ(ハート)", 6, 2.2f, TransitionKind::Shape},
    };
    entries_.clear();
    for (const Builtin& b : kBuiltins) entries_.push_back({b.name, &paths[b.path], b.scale, L"", b.kind});

    // Sorting keeps the values independent of the order in which the folder is enumerated.
    const std::vector<System::File::FileInfo> files = System::File::findFilesOfPattern(L"%Transition%/*.png");
    for (const System::File::FileInfo* file : System::File::sortFileList(files))
        entries_.push_back({System::FileName::getStem(file->path), nullptr, 1.0f, file->path, TransitionKind::Shape});

    index_.clear();
    // emplace keeps the first entry of a name: with the same name at 3 and 9, find gives 3, so a
    // built-in wins over an image.
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].name, static_cast<std::int32_t>(i));
}

// Testing for negatives before the cast lets the -1 of a failed find come back as null.
const TransitionData* TransitionList::at(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

std::int32_t TransitionList::find(const std::wstring& name) const {
    const auto it = index_.find(name);
    return it == index_.end() ? -1 : it->second;
}

std::vector<std::wstring> TransitionList::names() const {
    std::vector<std::wstring> out;
    out.reserve(entries_.size());
    for (const TransitionData& entry : entries_) out.push_back(entry.name);
    return out;
}

}  // namespace Resource
