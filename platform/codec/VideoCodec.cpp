#include "platform/codec/VideoCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>

namespace Platform::Codec {
namespace {

// The library's own messages would only repeat on standard error what the result codes say.
void quietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

const AVCodec* decoderFor(const AVCodecTag* const* tables, std::uint32_t fourcc) {
    if (!fourcc) return nullptr;
    const AVCodecID id = av_codec_get_id(tables, fourcc);
    if (id == AV_CODEC_ID_NONE) return nullptr;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) return nullptr;
    return codec;
}

struct OutputForm {
    AVPixelFormat format;
    std::uint32_t bytesPerPixel;
    bool bottomUp;
};

// The output a header asks for; false for one the codecs do not produce.
bool outputForm(const BitmapHeader& output, OutputForm& form) {
    if (output.biCompression == kFourCCYUY2 && output.biBitCount == 16) {
        if (output.biWidth % 2) return false;  // YUY2 carries pixels in pairs
        form = {AV_PIX_FMT_YUYV422, 2, false};
        return true;
    }
    if (output.biCompression != kBiRgb) return false;
    if (output.biBitCount == 32)
        form = {AV_PIX_FMT_BGRA, 4, output.biHeight > 0};
    else if (output.biBitCount == 24)
        form = {AV_PIX_FMT_BGR24, 3, output.biHeight > 0};
    else
        return false;
    return true;
}

std::size_t strideOf(const BitmapHeader& header, const OutputForm& form) {
    return (std::size_t(header.biWidth) * form.bytesPerPixel + 3) / 4 * 4;
}

bool sizeAcceptable(std::int32_t width, std::int32_t height) {
    const std::int64_t h = height < 0 ? -std::int64_t(height) : height;
    return width > 0 && h > 0 && width <= kMaxVideoDimension && h <= kMaxVideoDimension &&
           std::uint64_t(width) * std::uint64_t(h) <= kMaxVideoPixels;
}

// The alignment and slack of the scaler's rows.
constexpr std::size_t kScratchAlign = 64;

std::int32_t absolute(std::int32_t value) { return value < 0 ? -value : value; }

// The full-range pixel formats of JPEG decoders, as the plain format and a range flag for the scaler.
AVPixelFormat plainFormat(AVPixelFormat format, int& fullRange) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P:
            fullRange = 1;
            return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P:
            fullRange = 1;
            return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P:
            fullRange = 1;
            return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P:
            fullRange = 1;
            return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P:
            fullRange = 1;
            return AV_PIX_FMT_YUV411P;
        default:
            return format;
    }
}

}  // namespace

struct VideoCodec::State {
    struct Held {
        AVFrame* frame;
        Picture picture;
    };

    const AVCodec* codec = nullptr;
    std::string name;
    AVCodecContext* context = nullptr;
    SwsContext* scaler = nullptr;
    // The scaler's own rows (see convert).
    std::uint8_t* scratch = nullptr;
    unsigned scratchSize = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    BitmapHeader output{};
    OutputForm form{};
    bool intraOnly = false;
    bool haveKeyFrame = false;
    bool ended = false;
    // The last frame sent, and the frame the last picture that came out was given.
    std::int64_t lastSent = -1;
    std::int64_t lastShown = -1;
    std::deque<Held> pictures;

    ~State() { close(); }

    void dropPictures() {
        for (Held& held : pictures) av_frame_free(&held.frame);
        pictures.clear();
    }

    void close() {
        dropPictures();
        sws_freeContext(scaler);
        scaler = nullptr;
        av_freep(&scratch);
        scratchSize = 0;
        avcodec_free_context(&context);
        av_packet_free(&packet);
        av_frame_free(&frame);
        haveKeyFrame = false;
        ended = false;
        lastSent = lastShown = -1;
    }

    void reset() {
        dropPictures();
        if (context) avcodec_flush_buffers(context);
        haveKeyFrame = false;
        ended = false;
        lastSent = lastShown = -1;
    }

    int delay() const { return context ? std::max(context->has_b_frames, 0) : 0; }

    // Collects the pictures the decoder has ready. A picture belongs to the frame `delay` frames before
    // the one whose sending let it out; at the end of the stream each held picture counts as let out by
    // one more frame. Frames only grow, so a decoder that raises its delay on the way repeats none.
    std::int32_t collect() {
        for (;;) {
            const int result = avcodec_receive_frame(context, frame);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kIcOk;
            if (result < 0) return result == AVERROR(ENOMEM) ? kIcMemory : kIcError;
            Held held{av_frame_alloc(), {}};
            if (!held.frame) {
                av_frame_unref(frame);
                return kIcMemory;
            }
            av_frame_move_ref(held.frame, frame);
            if (ended) ++lastSent;
            const std::int64_t shown = std::max(lastSent - delay(), lastShown + 1);
            lastShown = shown;
            held.picture.frame = shown;
            held.picture.stored = held.frame->pts == AV_NOPTS_VALUE ? -1 : held.frame->pts;
            held.picture.keyFrame = held.frame->key_frame != 0;
            pictures.push_back(held);
        }
    }

    // After a frame that could not be decoded the references of the following ones are damaged too.
    std::int32_t failed(int result) {
        reset();
        return result == AVERROR(ENOMEM) ? kIcMemory : kIcError;
    }

    // A damaged stream can leave values outside the enumerations in these fields; they are read as plain
    // integers so that such a value only selects the default instead of being loaded as an enumerator.
    static int rawField(const void* field) {
        int value = 0;
        std::memcpy(&value, field, sizeof value);
        return value;
    }

    std::int32_t convert(const AVFrame& decoded, void* pixels) {
        static_assert(sizeof(decoded.color_range) == sizeof(int) && sizeof(decoded.colorspace) == sizeof(int));
        int fullRange = rawField(&decoded.color_range) == AVCOL_RANGE_JPEG ? 1 : 0;
        const AVPixelFormat source = plainFormat(AVPixelFormat(decoded.format), fullRange);
        const int width = output.biWidth;
        const int height = absolute(output.biHeight);
        scaler = sws_getCachedContext(scaler, decoded.width, decoded.height, source, width, height, form.format,
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!scaler) return kIcBadFormat;
        const int space = rawField(&decoded.colorspace) == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        const int* coefficients = sws_getCoefficients(space);
        // The outputs are studio-range YUY2 and full-range RGB, as the codecs of the system deliver them.
        sws_setColorspaceDetails(scaler, coefficients, fullRange, coefficients, 0, 0, 1 << 16, 1 << 16);
        // The scaler writes whole vector units and so runs past the end of a row that is not a multiple of
        // them (a narrow frame overran the caller's buffer by its last row). It writes into rows of its own
        // with room to spare, and the rows the caller asked for are copied out.
        const std::size_t stride = strideOf(output, form);
        const std::size_t padded = (stride + kScratchAlign - 1) / kScratchAlign * kScratchAlign + kScratchAlign;
        const std::size_t needed = padded * (std::size_t(height) + 1);
        if (needed > UINT32_MAX) return kIcMemory;
        av_fast_malloc(&scratch, &scratchSize, needed);
        if (!scratch) {
            scratchSize = 0;
            return kIcMemory;
        }
        std::uint8_t* planes[4] = {scratch};
        int strides[4] = {int(padded)};
        const int rows = sws_scale(scaler, decoded.data, decoded.linesize, 0, decoded.height, planes, strides);
        if (rows != height) return kIcError;
        // The pixels of each row; the padding that ends a row at 4 bytes is zero.
        const std::size_t rowBytes = std::size_t(width) * form.bytesPerPixel;
        auto* base = static_cast<std::uint8_t*>(pixels);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = base + (form.bottomUp ? std::size_t(height - 1 - y) : std::size_t(y)) * stride;
            std::memcpy(row, scratch + std::size_t(y) * padded, rowBytes);
            std::memset(row + rowBytes, 0, stride - rowBytes);
        }
        return kIcOk;
    }
};

VideoCodec::VideoCodec(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoCodec::~VideoCodec() = default;

std::unique_ptr<VideoCodec> VideoCodec::make(const void* found) {
    const auto* codec = static_cast<const AVCodec*>(found);
    if (!codec) return nullptr;
    auto state = std::make_unique<State>();
    state->codec = codec;
    state->name = codec->name;
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    state->intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    return std::unique_ptr<VideoCodec>(new VideoCodec(std::move(state)));
}

std::unique_ptr<VideoCodec> VideoCodec::open(std::uint32_t fourcc) {
    quietLibrary();
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), nullptr};
    return make(decoderFor(tables, fourcc));
}

std::unique_ptr<VideoCodec> VideoCodec::locate(const BitmapHeader& source) {
    quietLibrary();
    const AVCodecTag* const tables[] = {avformat_get_riff_video_tags(), avformat_get_mov_video_tags(), nullptr};
    return make(decoderFor(tables, source.biCompression));
}

const std::string& VideoCodec::name() const { return state_->name; }

std::int32_t VideoCodec::query(const BitmapHeader& source, const BitmapHeader& output) {
    if (!sizeAcceptable(source.biWidth, source.biHeight)) return kIcBadFormat;
    if (output.biWidth != source.biWidth || absolute(output.biHeight) != absolute(source.biHeight)) return kIcBadFormat;
    OutputForm form;
    return outputForm(output, form) ? kIcOk : kIcBadFormat;
}

std::int32_t VideoCodec::begin(const BitmapHeader& source, const BitmapHeader& output, const std::uint8_t* extra,
                               std::size_t extraSize) {
    if (query(source, output) != kIcOk) return kIcBadFormat;
    State& s = *state_;
    s.close();
    s.context = avcodec_alloc_context3(s.codec);
    s.packet = av_packet_alloc();
    s.frame = av_frame_alloc();
    if (!s.context || !s.packet || !s.frame) {
        s.close();
        return kIcMemory;
    }
    s.context->width = source.biWidth;
    s.context->height = absolute(source.biHeight);
    s.context->codec_tag = source.biCompression;
    s.context->bits_per_coded_sample = source.biBitCount;
    // Decoder threads would run codec code outside the caller's crash guard.
    s.context->thread_count = 1;
    if (extra && extraSize && extraSize < (1u << 24)) {
        s.context->extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!s.context->extradata) {
            s.close();
            return kIcMemory;
        }
        std::memcpy(s.context->extradata, extra, extraSize);
        s.context->extradata_size = int(extraSize);
    }
    if (avcodec_open2(s.context, s.codec, nullptr) < 0) {
        s.close();
        return kIcBadFormat;
    }
    s.output = output;
    outputForm(output, s.form);
    return kIcOk;
}

std::int32_t VideoCodec::send(std::uint32_t flags, const BitmapHeader& source, const void* data, std::int64_t frame) {
    State& s = *state_;
    if (!s.context || s.ended) return kIcError;
    if (source.biSizeImage > (1u << 30) || (source.biSizeImage && !data)) return kIcBadParam;
    const bool keyFrame = !(flags & kDecompressNotKeyFrame) || s.intraOnly;
    if (source.biSizeImage == 0) {
        // A dropped frame: nothing to decode, but it takes its place in the stream.
        s.lastSent = std::max(s.lastSent, frame);
        return kIcOk;
    }
    if (!keyFrame && !s.haveKeyFrame) return kIcError;
    // The decoder reads a little past the end of the bytes: they go in a zero-padded copy.
    av_packet_unref(s.packet);
    if (av_new_packet(s.packet, int(source.biSizeImage)) < 0) return kIcMemory;
    std::memcpy(s.packet->data, data, source.biSizeImage);
    s.packet->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    s.packet->pts = frame;
    s.packet->dts = frame;
    s.lastSent = frame;
    const int result = avcodec_send_packet(s.context, s.packet);
    av_packet_unref(s.packet);
    if (result < 0) return s.failed(result);
    if (keyFrame) s.haveKeyFrame = true;
    const std::int32_t collected = s.collect();
    if (collected != kIcOk) s.reset();
    return collected;
}

std::int32_t VideoCodec::sendEnd() {
    State& s = *state_;
    if (!s.context) return kIcError;
    if (s.ended) return kIcOk;
    const int result = avcodec_send_packet(s.context, nullptr);
    s.ended = true;
    if (result < 0 && result != AVERROR_EOF) return s.failed(result);
    return s.collect();
}

void VideoCodec::flush() { state_->reset(); }

bool VideoCodec::nextPicture(Picture& picture) const {
    if (state_->pictures.empty()) return false;
    picture = state_->pictures.front().picture;
    return true;
}

std::int32_t VideoCodec::takePicture(const BitmapHeader& output, void* pixels) {
    State& s = *state_;
    if (s.pictures.empty()) return kIcDontDraw;
    State::Held held = s.pictures.front();
    s.pictures.pop_front();
    std::int32_t result = kIcOk;
    if (pixels) {
        if (output.biWidth != s.output.biWidth || output.biHeight != s.output.biHeight ||
            output.biBitCount != s.output.biBitCount || output.biCompression != s.output.biCompression)
            result = kIcBadFormat;
        else if (output.biSizeImage < strideOf(output, s.form) * std::size_t(absolute(output.biHeight)))
            result = kIcBadParam;
        else
            result = s.convert(*held.frame, pixels);
    }
    av_frame_free(&held.frame);
    return result;
}

int VideoCodec::delay() const { return state_->delay(); }

std::int32_t VideoCodec::end() {
    state_->close();
    return kIcOk;
}

}  // namespace Platform::Codec
