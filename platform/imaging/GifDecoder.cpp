// The first image of a GIF file through giflib, placed on the logical screen.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/Codecs.h"

namespace Platform::Imaging::Detail {

namespace {

constexpr const char* kGif = "GIF";

// The cursor that giflib's read callback advances. It points to the caller's Input, which must
// outlive it.
struct Reader {
    const Input* in;
    std::size_t position = 0;
    bool shortRead = false;  // giflib asked for more than the data holds
};

// Hands over what is left when giflib asks for too much; the short count tells giflib that the
// read failed. position never passes size, so the subtraction cannot wrap.
int readBytes(GifFileType* gif, GifByteType* buffer, int length) {
    auto* reader = static_cast<Reader*>(gif->UserData);
    const std::size_t available = reader->in->size - reader->position;
    const std::size_t count = std::min<std::size_t>(available, length > 0 ? std::size_t(length) : 0);
    std::memcpy(buffer, reader->in->data + reader->position, count);
    reader->position += count;
    // Kept for failWith, because the error code giflib reports later need not say that the data
    // ran out.
    if (count < std::size_t(std::max(length, 0))) reader->shortRead = true;
    return static_cast<int>(count);
}

// A short read counts as truncation whatever the error code says. Other codes mean corrupt data,
// except the two that report a failed read or an early end.
[[noreturn]] void failWith(int error, const Reader& reader) {
    const char* text = GifErrorString(error);
    const bool truncated = reader.shortRead || error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON;
    fail(truncated ? ImagingError::Kind::Truncated : ImagingError::Kind::Corrupt, kGif,
         std::string(text ? text : "decoding failed") + (reader.shortRead ? " (the file ends early)" : ""));
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        // The closing error is dropped, since this runs from a destructor, possibly while another
        // error is being thrown.
        DGifCloseFile(gif, &error);
    }
};

// An open GIF positioned after the first image descriptor, with what precedes it.
class FirstImage {
public:
    explicit FirstImage(const Input& in) : reader_{&in} {
        int error = 0;
        gif_.reset(DGifOpen(&reader_, readBytes, &error));
        if (!gif_) failWith(error, reader_);
        // Extensions are read on the way because the transparent index stands in one before the
        // image. If several give it, the last one counts.
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) failWith(gif_->Error, reader_);
            if (type == IMAGE_DESC_RECORD_TYPE) {
                if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) failWith(gif_->Error, reader_);
                break;
            }
            if (type == TERMINATE_RECORD_TYPE) fail(ImagingError::Kind::Corrupt, kGif, "the file holds no image");
            if (type == EXTENSION_RECORD_TYPE) readExtension();
        }
        const GifImageDesc& d = gif_->Image;
        if (d.Width <= 0 || d.Height <= 0) fail(ImagingError::Kind::Corrupt, kGif, "the image has no pixels");
        // The canvas is the logical screen, grown to the image where the screen is smaller.
        width_ = std::max<std::uint32_t>(std::max(gif_->SWidth, 0), std::uint32_t(d.Left + d.Width));
        height_ = std::max<std::uint32_t>(std::max(gif_->SHeight, 0), std::uint32_t(d.Top + d.Height));
        checkSize(kGif, width_, height_);
    }

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }

    // Call it once: the lines are taken from the stream in order and cannot be read again.
    void decode(const Output& out) {
        // Cleared first, since the image may cover just part of the canvas and storeRow skips
        // transparent pixels.
        for (std::uint32_t y = 0; y < height_; ++y) std::memset(out.pixels + y * out.pitch, 0, width_ * 4);
        const GifImageDesc& d = gif_->Image;
        // The image's own colour table takes precedence over the one shared by the file.
        const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif_->SColorMap;
        if (!map || !map->Colors) fail(ImagingError::Kind::Corrupt, kGif, "the image has no colour table");

        std::vector<GifPixelType> line(std::size_t(d.Width));
        auto storeRow = [&](int row) {
            std::uint8_t* dst = out.pixels + std::size_t(d.Top + row) * out.pitch + std::size_t(d.Left) * 4;
            for (int x = 0; x < d.Width; ++x, dst += 4) {
                const int index = line[std::size_t(x)];
                // The second test also keeps the lookup inside the table, since a pixel can hold
                // an index beyond a short table.
                if (index == transparentIndex_ || index >= map->ColorCount) continue;  // stays transparent
                const GifColorType& c = map->Colors[index];
                storePixel(dst, c.Red, c.Green, c.Blue, 255, out.layout);
            }
        };
        auto readRow = [&](int row) {
            if (DGifGetLine(gif_.get(), line.data(), d.Width) == GIF_ERROR) failWith(gif_->Error, reader_);
            storeRow(row);
        };
        // Interlaced lines are stored in four passes, so the order of reading stays sequential and
        // only the target row changes. At height 10 the passes give rows 0 and 8, then 4, then 2
        // and 6, then 1, 3, 5, 7 and 9.
        if (d.Interlace) {
            static const int start[4] = {0, 4, 2, 1};
            static const int step[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int row = start[pass]; row < d.Height; row += step[pass]) readRow(row);
        } else {
            for (int row = 0; row < d.Height; ++row) readRow(row);
        }
    }

private:
    void readExtension() {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) failWith(gif_->Error, reader_);
        bool first = true;
        while (block) {
            // giflib puts the length of a block in block[0] and its data after it, so a length of
            // at least 4 is needed before block[4] may be read.
            if (first && code == GRAPHICS_EXT_FUNC_CODE && block[0] >= 4) {
                // Flags, delay (2 bytes), transparent colour index.
                transparentIndex_ = (block[1] & 1) ? block[4] : -1;
            }
            first = false;
            // The blocks must be read to the end, where giflib sets block to null, before the next
            // record can be fetched.
            if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) failWith(gif_->Error, reader_);
        }
    }

    // Declared before gif_ so that it is destroyed after it: the open GIF holds a pointer to this
    // reader.
    Reader reader_;
    std::unique_ptr<GifFileType, GifCloser> gif_;
    int transparentIndex_ = -1;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace

ImageInfo gifInfo(const Input& in) {
    FirstImage image(in);
    return {ContainerFormat::Gif, image.width(), image.height()};
}

void gifDecode(const Input& in, const ImageInfo&, const Output& out) {
    FirstImage image(in);
    image.decode(out);
}

}  // namespace Platform::Imaging::Detail
