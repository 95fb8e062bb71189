/*
 * Writes the frames and sound of a range to an AVI file, split into several RIFF pieces when it
 * grows past a threshold. AviFileSave holds the settings and makes an AviFileSaveFile, whose
 * save() writes the header with placeholder sizes and counts, then one video chunk and, with
 * audio, one audio chunk a frame, and goes back to fill in what was unknown. Bytes pass through a
 * background writer, while position_ counts those appended and supplies the offsets for later
 * patches and for the index. A piece must be closed before the next begins, since closing uses up
 * the index entries gathered for it.
 */
#include "plugin/AviFileSave.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "edit/EditService.h"
#include "edit/Scene.h"
#include "media/Direct3DService.h"
#include "media/ImageBuffer.h"
#include "system/Exception.h"
#include "system/Log.h"
#include "system/Singleton.h"

namespace Plugin {

namespace {

// These copy bytes rather than assign through a cast pointer, because some fields are unaligned,
// such as the 64-bit base at offset 12 of a standard index. The value goes out in the machine's
// byte order, which on Windows is the little-endian order RIFF needs.
void put16(std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, 2); }
void put32(std::uint8_t* at, std::uint32_t value) { std::memcpy(at, &value, 4); }
void put64(std::uint8_t* at, std::uint64_t value) { std::memcpy(at, &value, 8); }
// Copies exactly four characters, so the terminating zero of the literal stays out of the file.
void putCode(std::uint8_t* at, const char* code) { std::memcpy(at, code, 4); }

// The first chunk inside a movi list starts at a multiple of this many bytes.
constexpr std::uint32_t kAlignment = 2048;
// What may wait for the file at once: about ten frames of 1920 x 1080 at 24 bits, so that a moment in
// which the disk takes nothing (another program's flush) does not stop the frames.
constexpr std::size_t kWaitingBytes = 64u << 20;
// The index entries reserved at the start at most (16 MB; the list grows past it when a piece holds more).
constexpr std::size_t kIndexReserveEntries = std::size_t(1) << 20;

}  // namespace

AviFileSave::AviFileSave()
    : OutputPlugin(L"AVIファイル出力", fileFilterOf(L"AVI File (*.avi)", L"*.avi"), kVideo | kAudio | kSetting) {}

AviFileSave::~AviFileSave() = default;

std::shared_ptr<OutputFile> AviFileSave::createOutputFile() {
    std::wstring path = getDefaultFileName();
    if (!askPath(path, true, true)) return nullptr;
    return std::make_shared<AviFileSaveFile>(path, *this);
}

// The dialog works on local copies, so the stored settings change only when it returns true.
void AviFileSave::showSetting() {
    if (!settingDialogs.aviFormat) return;
    std::wstring video = videoType.value(), audio = audioType.value();
    if (!settingDialogs.aviFormat(name, fileDialog, video, audio)) return;
    videoType.set(std::move(video));
    audioType.set(std::move(audio));
}

std::wstring AviFileSave::getSettingText() const {
    return L"Video: " + videoType.value() + L" / Audio: " + audioType.value();
}

// The section name is set before the new binding is built on the settings, and the old binding is
// destroyed first so that the two never exist together.
void AviFileSave::loadSetting(const std::string& section) {
    settings.setName(section);
    settingsBinding_.reset();
    settingsBinding_.emplace(settings, System::Config::document);
}

// The format names are taken when the file object is made; a later change in the settings dialog
// does not reach an export already created.
AviFileSaveFile::AviFileSaveFile(std::wstring path, const AviFileSave& writer)
    : OutputFile(std::move(path), writer), videoType_(writer.videoType.value()), audioType_(writer.audioType.value()) {}

AviFileSaveFile::AviFileSaveFile(std::wstring path, const Edit::Scene& scene, OutputService* service,
                                 std::wstring videoType, std::wstring audioType)
    : OutputFile(std::move(path), scene, OutputPlugin::kVideo | OutputPlugin::kAudio, service),
      videoType_(std::move(videoType)),
      audioType_(std::move(audioType)) {}

AviFileSaveFile::~AviFileSaveFile() {
    if (file_.isOpen()) file_.discard();
}

// A name not listed here, including an empty one, falls back to 24-bit video instead of failing.
std::uint32_t AviFileSaveFile::videoFormatOf(const std::wstring& type) {
    if (type == L"YUY2") return Media::ImageFormat::kYUY2;
    if (type == L"RGBA64bit(PA64)") return Media::ImageFormat::kUNorm16;
    if (type == L"RGBA64bit(HF64)") return Media::ImageFormat::kHalfFloat;
    if (type == L"RGBA32bit") return Media::ImageFormat::kBGRA;
    return Media::ImageFormat::kBGRX;
}

// The result is the wave format tag stored in the file: 3 is float, 1 is integer PCM. save()
// derives the sample width from it, 32 or 16 bits.
std::uint32_t AviFileSaveFile::audioTagOf(const std::wstring& type) { return type == L"PCM(float)32bit" ? 3 : 1; }

// position_ counts bytes handed to the writer, not bytes already on disk. Appending has to go
// through the two write() overloads, or the offsets in the index and the later patches would be
// wrong.
void AviFileSaveFile::write(const void* data, std::uint32_t size) {
    writer_->write(data, size);
    position_ += size;
}

// The owner travels with the pointer, so the frame's buffer can outlive this call while it waits
// for the file.
void AviFileSaveFile::write(const FrameBytes& bytes) {
    writer_->write(bytes.owner, bytes.data, bytes.size);
    position_ += bytes.size;
}

// Leaves the size as zero and remembers the position just after it, before the type code. The size
// close() computes therefore includes the four bytes of the type, as RIFF lists require.
void AviFileSaveFile::beginList(const char* code, const char* type, std::uint64_t& remembered) {
    std::uint8_t head[8] = {};
    putCode(head, code);
    write(head, 8);
    remembered = position_;
    write(type, 4);
}

void AviFileSaveFile::beginChunk(const char* code, std::uint64_t& remembered) {
    std::uint8_t head[8] = {};
    putCode(head, code);
    write(head, 8);
    remembered = position_;
}

// The position handed back is that of the data, not of the head: rewrite() takes it as it is, and
// rename() finds the chunk's code 8 bytes before it.
void AviFileSaveFile::writeChunk(const char* code, const void* data, std::uint32_t size, std::uint64_t* dataPosition) {
    writeChunkHead(code, size);
    if (dataPosition) *dataPosition = position_;
    if (size) write(data, size);
    writeChunkPad(size);
}

void AviFileSaveFile::writeChunk(const char* code, const FrameBytes& data) {
    const std::uint32_t size = data.size;
    writeChunkHead(code, size);
    if (size) write(data);
    writeChunkPad(size);
}

void AviFileSaveFile::writeChunkHead(const char* code, std::uint32_t size) {
    std::uint8_t head[8];
    putCode(head, code);
    put32(head + 4, size);
    write(head, 8);
}

// RIFF chunks start at even offsets. A chunk of 5 data bytes takes 6 in the file, but its head
// still says 5.
void AviFileSaveFile::writeChunkPad(std::uint32_t size) {
    if (size & 1) {
        const std::uint8_t pad = 0;
        write(&pad, 1);
    }
}

// The size field lies in the 4 bytes before the remembered position. For the first RIFF list that
// position is 8, so a piece ending at 1000 gets 992 written at offset 4. The field has 32 bits, so
// a piece has to stay below 4 GB.
void AviFileSaveFile::close(std::uint64_t remembered) {
    std::uint8_t size[4];
    put32(size, static_cast<std::uint32_t>(position_ - remembered));
    writer_->writeAt(remembered - 4, size, 4, position_);
}

void AviFileSaveFile::rename(std::uint64_t remembered, const char* code) {
    writer_->writeAt(remembered - 8, code, 4, position_);
}

// Overwrites data in place, so the size must not exceed that of the chunk written there first.
// position_ does not move.
void AviFileSaveFile::rewrite(std::uint64_t dataPosition, const void* data, std::uint32_t size) {
    writer_->writeAt(dataPosition, data, size, position_);
}

// Lays out the header once, with counts still unknown. The avih, strh, indx and odml arrays stay
// as members because updateHeaders() and writeStandardIndex() fill in more fields and write them
// again at the remembered positions.
void AviFileSaveFile::writeHeader() {
    const std::uint32_t blockAlign = audioBits_ * audioChannels_ / 8;
    Media::BitmapInfoHeader bitmap;
    Media::ImageBuffer::getBitmapInfoHeader(bitmap, videoFormat_, static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height));

    beginList("RIFF", "AVI ", riffPos_);
    beginList("LIST", "hdrl", hdrlPos_);

    // Microseconds per frame, cut to a whole number: rate 30000 and scale 1001 give 33366. The
    // multiplication is done in 64 bits because it would overflow 32. The exact rate is in the
    // stream header.
    put32(avih_ + 0, static_cast<std::uint32_t>(static_cast<std::int64_t>(scale) * 1000000 / rate));
    put32(avih_ + 12, 0x810);
    put32(avih_ + 24, hasAudio() ? 2 : 1);
    put32(avih_ + 32, static_cast<std::uint32_t>(width));
    put32(avih_ + 36, static_cast<std::uint32_t>(height));
    writeChunk("avih", avih_, sizeof(avih_), &avihPos_);

    beginList("LIST", "strl", strlPos_);
    putCode(videoStrh_, "vids");
    put32(videoStrh_ + 4, bitmap.biCompression);
    put32(videoStrh_ + 20, static_cast<std::uint32_t>(scale));
    put32(videoStrh_ + 24, static_cast<std::uint32_t>(rate));
    put32(videoStrh_ + 56, static_cast<std::uint32_t>(width));
    put32(videoStrh_ + 60, static_cast<std::uint32_t>(height));
    writeChunk("strh", videoStrh_, sizeof(videoStrh_), &videoStrhPos_);
    writeChunk("strf", &bitmap, sizeof(bitmap));
    // Space for the super index, written as JUNK so that readers skip it in a file of one piece.
    // The fields set just below stay in memory and reach the file only when writeStandardIndex()
    // rewrites the chunk.
    writeChunk("JUNK", videoIndx_, sizeof(videoIndx_), &videoIndxPos_);
    put16(videoIndx_, 4);
    putCode(videoIndx_ + 8, "00db");
    close(strlPos_);

    if (hasAudio()) {
        beginList("LIST", "strl", strlPos_);
        putCode(audioStrh_, "auds");
        put32(audioStrh_ + 4, audioTag_);
        // Scale is the bytes of one sample frame and rate the bytes per second, so their quotient
        // is the sample rate: 16-bit stereo at 48000 Hz gives 192000 / 4. The stream length is
        // therefore counted in samples.
        put32(audioStrh_ + 20, blockAlign);
        put32(audioStrh_ + 24, blockAlign * static_cast<std::uint32_t>(audioRate));
        put32(audioStrh_ + 44, blockAlign);
        writeChunk("strh", audioStrh_, sizeof(audioStrh_), &audioStrhPos_);
        std::uint8_t wave[18] = {};
        put16(wave + 0, static_cast<std::uint16_t>(audioTag_));
        put16(wave + 2, static_cast<std::uint16_t>(audioChannels_));
        put32(wave + 4, static_cast<std::uint32_t>(audioRate));
        put32(wave + 8, blockAlign * static_cast<std::uint32_t>(audioRate));
        put16(wave + 12, static_cast<std::uint16_t>(audioBits_ / 8 * audioChannels_));
        put16(wave + 14, static_cast<std::uint16_t>(audioBits_));
        writeChunk("strf", wave, sizeof(wave));
        writeChunk("JUNK", audioIndx_, sizeof(audioIndx_), &audioIndxPos_);
        put16(audioIndx_, 4);
        putCode(audioIndx_ + 8, "01wb");
        close(strlPos_);
    }

    // Also a placeholder: the codes filled in below are written by updateHeaders() once the file
    // has more than one piece, and the chunk then becomes a LIST of the same size.
    writeChunk("JUNK", odml_, sizeof(odml_), &odmlPos_);
    putCode(odml_, "odml");
    putCode(odml_ + 4, "dmlh");
    put32(odml_ + 8, 248);
    close(hdrlPos_);

    // The 20 bytes are the JUNK head (8) and the movi list head with its type (12) that still come
    // before the first frame. At position 5000 the remainder is 924 and the padding 1124, so the
    // first chunk starts at 5000 + 8 + 1124 + 12 = 6144, three times 2048.
    const std::uint32_t remainder = static_cast<std::uint32_t>((position_ + 20) % kAlignment);
    const std::vector<std::uint8_t> padding(kAlignment - remainder, 0);
    writeChunk("JUNK", padding.data(), static_cast<std::uint32_t>(padding.size()));
    beginList("LIST", "movi", moviPos_);
    // The first piece is measured from the start of the file, so its header counts towards the
    // threshold.
    pieceStart_ = 0;
}

// Appends one video chunk and, with audio, one audio chunk, even when nothing was rendered.
// closePiece() relies on there being one video entry a frame when it works out the audio entries.
void AviFileSaveFile::writeFrame(std::int32_t i) {
    const std::int32_t frame = startFrame + i;
    Media::BitmapInfoHeader bitmap;
    Media::ImageBuffer::getBitmapInfoHeader(bitmap, videoFormat_, static_cast<std::uint32_t>(width),
                                            static_cast<std::uint32_t>(height));
    // 24-bit frames are read back as the DIB itself, bottom row first, and go to the file as they are.
    const bool asDib = videoFormat_ == Media::ImageFormat::kBGRX;
    std::shared_ptr<Media::ImageBuffer> image =
        getVideoImage(frame, asDib ? Media::ImageFormat::kBGR24Dib : videoFormat_, true);
    // A DIB whose size differs from the one the header promises is not used; it takes the last
    // branch like a missing frame.
    if (image && image->format == Media::ImageFormat::kBGR24Dib && image->size == bitmap.biSizeImage) {
        // The data pointer is read before the image is moved into lastFrame_, because image is
        // null afterwards. lastFrame_ then keeps the picture alive for a repeat.
        const std::uint8_t* data = image->data();
        lastFrame_ = {std::move(image), data, bitmap.biSizeImage};
    } else if (image && image->format != Media::ImageFormat::kBGR24Dib) {
        Media::ImageBuffer::getBitmapInfoHeader(bitmap, image->format, image->width, image->height);
        // A new buffer a frame: the one before may still be on its way to the file.
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(bitmap.biSizeImage, 0);
        image->convertTo(bitmap, bytes->data(), bytes->size());
        lastFrame_ = {bytes, bytes->data(), static_cast<std::uint32_t>(bytes->size())};
    } else {
        // Logged once per file, and not after a cancel, when missing frames are to be expected.
        if (!missingFrameLogged_ && !cancelled()) {
            missingFrameLogged_ = true;
            System::Log::warn("Plugin::AviFileSaveFile::writeFrame",
                              "frame %d was not rendered; the frame before it (or black) stands in its place.", frame);
        }
        // Nothing delivered and nothing to repeat: a black frame keeps the frame count.
        if (!lastFrame_.owner || lastFrame_.size != bitmap.biSizeImage) {
            auto black = std::make_shared<std::vector<std::uint8_t>>(bitmap.biSizeImage, 0);
            if (videoFormat_ == Media::ImageFormat::kYUY2) {
                // Zero is green in YUY2: black is the output range's black luma with no colour difference.
                const Media::Direct3DService* gpu = Media::Direct3DService::instance();
                // Without a Direct3D service the limited range is assumed, giving the byte pairs
                // 16, 128.
                const std::uint8_t luma = gpu && gpu->outputYUVColorRange != 0 ? 0 : 16;
                for (std::size_t at = 0; at + 1 < black->size(); at += 2) {
                    (*black)[at] = luma;
                    (*black)[at + 1] = 128;
                }
            }
            lastFrame_ = {black, black->data(), static_cast<std::uint32_t>(black->size())};
        }
    }
    const std::uint32_t size = lastFrame_.size;
    // The entry is taken before the chunk is written, so it holds the position of the chunk's
    // head. Both kinds of index derive their offsets from that.
    index_.push_back({position_, size, 0});
    largestVideo_ = std::max(largestVideo_, size);
    ++framesWritten_;
    writeChunk("00db", lastFrame_);

    if (!hasAudio()) return;
    std::shared_ptr<Media::RawAudioBuffer> audio = getAudioBuffer(frame, audioTag_);
    std::uint32_t samples = 0;
    const std::uint8_t* bytes = nullptr;
    std::vector<std::uint8_t> silence;
    const std::uint32_t blockAlign = audioBits_ * audioChannels_ / 8;
    // Audio of another sample layout would not match the stream format in the header, so it is
    // replaced by silence like missing audio.
    if (audio && audio->blockAlign == blockAlign) {
        samples = audio->frames;
        bytes = audio->data.data();
    } else {
        // A frame without audio gets its share of silence, so the streams stay in step.
        // In 64 bits: the frame after the last may lie past the highest frame number.
        const auto first = [&](std::int64_t f) {
            // Shares are differences of rounded start positions, so rounding errors do not add up.
            // At 48000 Hz and 30000/1001 frames per second, the starts 0, 1602, 3203, 4805, 6406,
            // 8008 give shares of 1602, 1601, 1602, 1601, 1602.
            return std::llround(static_cast<double>(audioRate) * static_cast<double>(f) * scale / rate);
        };
        // The share is one chunk, whose size the file holds in 32 bits: a longer one (a very low frame rate)
        // ends the run instead of writing a wrapped size.
        const std::int64_t share = first(std::int64_t(frame) + 1) - first(frame);
        if (share < 0 || std::uint64_t(share) * blockAlign > UINT32_MAX)
            throw System::Exception::fromMessage(
                "Plugin::AviFileSaveFile::writeFrame", "audio frame too large.",
                "frame " + std::to_string(frame) + ", " + std::to_string(share) + " samples");
        samples = static_cast<std::uint32_t>(share);
        silence.assign(std::size_t(samples) * blockAlign, 0);
        bytes = silence.data();
    }
    const std::uint32_t size2 = samples * blockAlign;
    index_.push_back({position_, size2, 1});
    largestAudio_ = std::max(largestAudio_, size2);
    samplesWritten_ += samples;
    writeChunk("01wb", bytes, size2);
}

// Adds one entry for this piece to the stream's super index, then appends the standard index it
// points to. The entry needs position_ as it is before beginChunk(), so the two steps cannot
// change places. Duration is in frames for video and in samples for audio.
void AviFileSaveFile::writeStandardIndex(std::uint16_t stream, const char* code, std::uint32_t duration,
                                         std::uint32_t entries) {
    std::uint8_t* super = stream == 0 ? videoIndx_ : audioIndx_;
    std::uint32_t used = 0;
    std::memcpy(&used, super + 4, 4);
    // The super index has a head of 24 bytes and entries of 16, so its 1624 bytes hold 100 pieces.
    // With 2 entries used, the next goes to offset 56.
    std::uint8_t* entry = super + 24 + std::size_t(used) * 16;
    put64(entry, position_);
    put32(entry + 8, 24 + 8 * entries);
    put32(entry + 12, duration);
    put32(super + 4, used + 1);
    rewrite(stream == 0 ? videoIndxPos_ : audioIndxPos_, super, 1624);

    std::uint64_t chunk = 0;
    beginChunk(code, chunk);
    std::uint8_t head[24] = {};
    put16(head, 2);
    head[3] = 1;
    put32(head + 4, entries);
    putCode(head + 8, stream == 0 ? "00db" : "01wb");
    // Entry offsets are 32-bit and relative to this 64-bit base, the end of the movi type code, so
    // pieces far beyond 4 GB can still be addressed.
    const std::uint64_t base = moviPos_ + 4;
    put64(head + 12, base);
    std::vector<std::uint8_t> data(head, head + 24);
    for (const IndexEntry& e : index_) {
        if (e.stream != stream) continue;
        std::uint8_t item[8];
        // Standard index offsets point at the data, past the 8-byte chunk head: the first chunk of
        // a piece, lying at the base itself, gets 8.
        put32(item, static_cast<std::uint32_t>(e.position - base + 8));
        // In OpenDML a set top bit marks a frame that is not a key frame. It is kept clear because
        // each frame here is stored whole.
        put32(item + 4, e.size & 0x7FFFFFFFu);
        data.insert(data.end(), item, item + 8);
    }
    write(data.data(), static_cast<std::uint32_t>(data.size()));
    close(chunk);
}

void AviFileSaveFile::updateHeaders() {
    // The main header counts the frames of the first RIFF piece alone, so it is left as it is once
    // later pieces exist. The stream headers and the OpenDML header hold the totals and are
    // refreshed at the end of each piece.
    if (pieceCounter_ == 0) {
        put32(avih_ + 16, framesWritten_);
        rewrite(avihPos_, avih_, sizeof(avih_));
    }
    if (openDml_) {
        if (pieceCounter_ == 0) rename(odmlPos_, "LIST");
        put32(odml_ + 12, framesWritten_);
        rewrite(odmlPos_, odml_, sizeof(odml_));
    }
    put32(videoStrh_ + 32, framesWritten_);
    put32(videoStrh_ + 36, largestVideo_);
    rewrite(videoStrhPos_, videoStrh_, sizeof(videoStrh_));
    if (hasAudio()) {
        put32(audioStrh_ + 32, samplesWritten_);
        put32(audioStrh_ + 36, largestAudio_);
        rewrite(audioStrhPos_, audioStrh_, sizeof(audioStrh_));
    }
}

// The order matters: the standard indexes go inside the movi list, so they come before it is
// closed, and idx1 follows the list but stays inside the RIFF. The headers come last, with the
// counts as they are then.
void AviFileSaveFile::closePiece() {
    const bool first = pieceCounter_ == 0;
    if (openDml_) {
        if (first) {
            rename(videoIndxPos_, "indx");
            if (hasAudio()) rename(audioIndxPos_, "indx");
        }
        // The index list holds this piece's entries only, so what is left after one video entry a
        // frame is the number of audio chunks.
        const std::uint32_t videoEntries = framesWritten_ - pieceStartFrames_;
        writeStandardIndex(0, "ix00", videoEntries, videoEntries);
        if (hasAudio())
            writeStandardIndex(1, "ix01", samplesWritten_ - pieceStartSamples_,
                               static_cast<std::uint32_t>(index_.size()) - videoEntries);
    }
    close(moviPos_);
    // The old-style idx1 index is written for the first piece only, so a reader that knows no
    // OpenDML can still use that part of the file.
    if (first) {
        std::uint64_t chunk = 0;
        beginChunk("idx1", chunk);
        std::vector<std::uint8_t> data;
        data.reserve(index_.size() * 16);
        for (const IndexEntry& e : index_) {
            std::uint8_t item[16];
            putCode(item, e.stream == 0 ? "00db" : "01wb");
            put32(item + 4, 0x10);
            // Offsets here count from the movi type code and point at the chunk head, unlike those
            // of the standard index: the first chunk gets 4.
            put32(item + 8, static_cast<std::uint32_t>(e.position - moviPos_));
            put32(item + 12, e.size);
            data.insert(data.end(), item, item + 16);
        }
        if (!data.empty()) write(data.data(), static_cast<std::uint32_t>(data.size()));
        close(chunk);
    }
    close(riffPos_);
    updateHeaders();
}

void AviFileSaveFile::changeRiffChunk() {
    // Set before closePiece(), so that the first piece also gets its standard indexes and its
    // placeholders are renamed. A file that never gets here keeps them as JUNK.
    openDml_ = true;
    closePiece();
    ++pieceCounter_;
    pieceStart_ = position_;
    pieceStartFrames_ = framesWritten_;
    pieceStartSamples_ = samplesWritten_;
    index_.clear();
    // Checked after the old piece is closed and before a new one is opened, so no half-open list
    // is left. save() recognises this case by the counter, which has already been raised.
    if (pieceCounter_ >= kSuperIndexEntries)
        throw System::Exception::fromMessage("Plugin::AviFileSaveFile::changeRiffChunk",
                                             "exceeded super index entry max.", nullptr);
    beginList("RIFF", "AVIX", riffPos_);
    const std::uint32_t remainder = static_cast<std::uint32_t>((position_ + 20) % kAlignment);
    const std::vector<std::uint8_t> padding(kAlignment - remainder, 0);
    writeChunk("JUNK", padding.data(), static_cast<std::uint32_t>(padding.size()));
    beginList("LIST", "movi", moviPos_);
}

// Runs the whole export. A cancel leaves a closed, shorter file and returns false; the piece limit
// also keeps the file but throws after the commit; other failures discard it and throw.
bool AviFileSaveFile::save() {
    videoFormat_ = videoFormatOf(videoType_);
    audioTag_ = audioTagOf(audioType_);
    audioBits_ = audioTag_ == 3 ? 32 : 16;
    audioChannels_ = 2;
    // The next frames render while this one is converted and written: two ahead, as for output plug-ins,
    // so that a frame whose conversion and write take longer than usual leaves the renderer work.
    setVideoPreloadCount(4);
    setAudioPreloadCount(2);
    // Room for the range's index up front, but never more than a long export needs: the list holds one
    // piece's entries, and a short range of a very long scene must not ask for gigabytes it never uses.
    index_.reserve(std::min<std::size_t>(2 * std::size_t(std::max(frameCount, 0)) + 2, kIndexReserveEntries));
    // The piece limit ends the run with every piece written closed: that file is complete and stays.
    std::exception_ptr pieceLimit;
    try {
        file_.open(path, System::File::kReplace);
        position_ = 0;
        BackgroundFileWriter writer(file_, kWaitingBytes);
        writer_ = &writer;
        // The writer is local to this block while writer_ is a member, so the pointer is cleared
        // on every way out, exceptions included. Being declared later, this guard is destroyed
        // before the writer.
        struct Forget {
            BackgroundFileWriter*& writer;
            ~Forget() { writer = nullptr; }
        } forget{writer_};
        writeHeader();
        try {
            for (std::int32_t i = 0; i < frameCount; ++i) {
                if (cancelled()) break;
                setProgress(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(frameCount));
                writeFrame(i);
                // Tested after a whole frame, so a frame's video and audio stay in the same piece.
                // A piece can pass the threshold by one frame, plus its indexes.
                if (position_ - pieceStart_ >= pieceThreshold) changeRiffChunk();
            }
            closePiece();
        } catch (...) {
            // Below the limit the failure is a real one and goes on to the outer handler, which
            // discards the file. At the limit the exception is kept so that the finished pieces
            // can be committed first.
            if (pieceCounter_ < kSuperIndexEntries) throw;
            pieceLimit = std::current_exception();
        }
        // Has to come before the commit, and inside the outer try, so that an error thrown here
        // discards the file.
        writer.finish();
        setProgress(static_cast<std::uint32_t>(framesWritten_), static_cast<std::uint32_t>(frameCount));
    } catch (...) {
        file_.discard();
        throw;
    }
    // A cancelled run keeps what it wrote: the piece is closed, so the file plays with the frames so far.
    file_.commit();
    if (pieceLimit) std::rethrow_exception(pieceLimit);
    return !cancelled();
}

}  // namespace Plugin
