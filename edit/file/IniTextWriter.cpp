/*
 * Builds INI text line by line in one string buffer. The public line functions append key, equals
 * sign and value, and end() closes the line and passes the buffer to the file once it holds a full
 * block. A shorter remainder stays in memory until the caller flushes.
 */
#include "edit/file/IniTextWriter.h"

#include <charconv>
#include <cstdio>

#include "effect/EffectBase.h"
#include "system/File.h"
#include "system/Utf8.h"

namespace Edit {

IniTextWriter::IniTextWriter(System::File* file) : file_(file) {
    // The extra 4096 bytes leave room for the line that crosses the block size, so the buffer
    // seldom has to grow.
    if (file_) buffer_.reserve(kBlock + 4096);
}

void IniTextWriter::end() {
    buffer_ += "\r\n";
    if (file_ && buffer_.size() >= kBlock) flush();
}

void IniTextWriter::header(std::string_view name) {
    buffer_ += '[';
    buffer_ += name;
    buffer_ += ']';
    end();
}

void IniTextWriter::line(std::string_view key, std::string_view value) {
    buffer_ += key;
    buffer_ += '=';
    buffer_ += value;
    end();
}

void IniTextWriter::line(std::string_view key, std::int64_t value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line(key, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
}

void IniTextWriter::lineFloat(std::string_view key, double value) {
    // The largest double prints 309 digits before the point, which still fits.
    char digits[512];
    const int length = std::snprintf(digits, sizeof digits, "%f", value);
    line(key, std::string_view(digits, length > 0 ? static_cast<std::size_t>(length) : 0));
}

void IniTextWriter::lineText(std::string_view key, std::wstring_view value) {
    buffer_ += key;
    buffer_ += '=';
    const std::size_t from = buffer_.size();
    buffer_ += System::wideToUtf8(value);
    for (std::size_t i = from; i < buffer_.size(); ++i)
        if (buffer_[i] == '\r' || buffer_[i] == '\n') buffer_[i] = ' ';
    end();
}

void IniTextWriter::effectLines(const Effect::EffectBase& effect) {
    for (const Effect::IniLine& entry : effect.iniSectionLines()) line(entry.key, entry.value);
}

void IniTextWriter::flush() {
    if (!file_ || buffer_.empty()) return;
    file_->write(buffer_);
    buffer_.clear();
}

}  // namespace Edit
