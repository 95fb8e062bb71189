/*
 * Turns raw BGRA pictures or interleaved 16-bit samples into compressed streams with the headers
 * that describe them. Both encoders follow one path: set up a codec context, convert each input to
 * the first format the codec lists, pass it through the shared send-and-drain helper, and flush
 * with a null frame. Packets reach the result through a sink that copies their bytes. The header
 * is completed after the flush, from the values the opened context holds.
 */
#include "platform/codec/Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <memory>

namespace Platform::Codec {
namespace {

// The library's free functions take the address of a pointer and null it; the deleters give them
// their own copy of the pointer.
struct ContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Context = std::unique_ptr<AVCodecContext, ContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;

// Sends one frame (null to flush) and collects what comes out.
template <typename Sink>
bool encode(AVCodecContext* context, AVFrame* frame, AVPacket* packet, Sink sink) {
    // One frame may yield no packet or several, so the encoder is drained after each send and is
    // ready to accept the next.
    if (avcodec_send_frame(context, frame) < 0) return false;
    for (;;) {
        const int result = avcodec_receive_packet(context, packet);
        // EAGAIN means the encoder wants more input, EOF that a flush is complete; both are the
        // normal end of draining.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0) return false;
        // The sink has to copy what it needs, because the packet's bytes are released right after
        // it returns.
        sink(*packet);
        av_packet_unref(packet);
    }
}

// Low byte first, as WAVE headers store numbers: 0x0055 becomes 55 00.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

bool hasEncoder(const std::string& encoder) { return avcodec_find_encoder_by_name(encoder.c_str()) != nullptr; }

bool encodeVideo(const std::string& encoder, std::uint32_t fourcc, int width, int height,
                 const std::vector<std::vector<std::uint8_t>>& bgraFrames, int keyInterval, EncodedVideo& out,
                 int bFrames) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (!codec || !codec->pix_fmts) return false;
    Context context(avcodec_alloc_context3(codec));
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!context || !frame || !packet) return false;
    const AVPixelFormat format = codec->pix_fmts[0];
    context->width = width;
    context->height = height;
    context->pix_fmt = format;
    // One tick is one frame at 30 frames a second, so the frame index serves directly as the
    // timestamp.
    context->time_base = AVRational{1, 30};
    context->gop_size = keyInterval;
    context->max_b_frames = bFrames;
    // Key frames only where asked for, so that tests know where they are.
    if (encoder == "libx264") av_opt_set(context->priv_data, "x264-params", "scenecut=0", 0);
    // Asks for a fixed quantizer of 2 instead of a bit rate, in the library's lambda units, from
    // encoders that honour this flag.
    context->flags |= AV_CODEC_FLAG_QSCALE;
    context->global_quality = FF_QP2LAMBDA * 2;
    context->thread_count = 1;
    const bool fullRange = format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P;
    context->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;

    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
    // The scaler gets the plain format with the range passed separately below. The planes are laid
    // out alike, so the frame keeps its YUVJ label for the encoder.
    const AVPixelFormat plain = format == AV_PIX_FMT_YUVJ420P   ? AV_PIX_FMT_YUV420P
                                : format == AV_PIX_FMT_YUVJ422P ? AV_PIX_FMT_YUV422P
                                                                : format;
    SwsContext* scaler =
        sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, plain, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    // The BGRA source is full range; the target range follows the encoder's format. Brightness 0
    // and 1 << 16 (1.0 in 16.16 fixed point) for contrast and saturation leave the picture
    // unadjusted.
    sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, fullRange ? 1 : 0, 0, 1 << 16, 1 << 16);

    // Cleared only after the set-up has succeeded, so an earlier failure leaves the caller's value
    // as it was.
    out = EncodedVideo{};
    out.format.biSize = 40;
    out.format.biWidth = width;
    out.format.biHeight = height;
    out.format.biPlanes = 1;
    out.format.biBitCount = 24;
    out.format.biCompression = fourcc;
    auto sink = [&out](const AVPacket& p) {
        out.frames.emplace_back(p.data, p.data + p.size);
        out.keyFrames.push_back(p.flags & AV_PKT_FLAG_KEY);
    };
    bool ok = true;
    for (std::size_t i = 0; ok && i < bgraFrames.size(); ++i) {
        // The encoder may still hold a reference to the previous picture's buffer, for instance
        // while it reorders B-frames; this gives the frame a fresh buffer in that case, so the
        // held picture is not overwritten.
        if (av_frame_make_writable(frame.get()) < 0) ok = false;
        const std::uint8_t* source[1] = {bgraFrames[i].data()};
        const int sourceStride[1] = {width * 4};
        if (ok) sws_scale(scaler, source, sourceStride, 0, height, frame->data, frame->linesize);
        frame->pts = std::int64_t(i);
        if (ok) ok = encode(context.get(), frame.get(), packet.get(), sink);
    }
    // Frames held back for reordering or lookahead come out only on this flush.
    if (ok) ok = encode(context.get(), nullptr, packet.get(), sink);
    sws_freeContext(scaler);
    if (context->extradata_size > 0) out.extra.assign(context->extradata, context->extradata + context->extradata_size);
    // The size counts the set-up bytes that follow the 40-byte header: 30 extra bytes give 70.
    out.format.biSize = std::uint32_t(40 + out.extra.size());
    // Each picture must have produced exactly one packet, which keeps frames and keyFrames in step
    // with the input count.
    return ok && out.frames.size() == bgraFrames.size();
}

bool encodeAudio(const std::string& encoder, std::uint16_t formatTag, int channels, int rate,
                 const std::vector<std::int16_t>& samples, EncodedAudio& out) {
    const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
    if (!codec || !codec->sample_fmts || channels < 1 || channels > 8) return false;
    Context context(avcodec_alloc_context3(codec));
    Frame frame(av_frame_alloc());
    Packet packet(av_packet_alloc());
    if (!context || !frame || !packet) return false;
    const AVSampleFormat format = codec->sample_fmts[0];
    av_channel_layout_default(&context->ch_layout, channels);
    context->sample_rate = rate;
    context->sample_fmt = format;
    context->bit_rate = channels > 2 ? 448000 : 128000;
    context->time_base = AVRational{1, rate};
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
    // A frame size of zero means the codec takes any number of samples, so 1024 per channel is
    // used.
    const int frameSize = context->frame_size > 0 ? context->frame_size : 1024;

    SwrContext* resampler = nullptr;
    // Rate and layout are equal on both sides; only the sample format changes, for example from
    // interleaved to planar.
    if (swr_alloc_set_opts2(&resampler, &context->ch_layout, format, rate, &context->ch_layout, AV_SAMPLE_FMT_S16, rate,
                            0, nullptr) < 0 ||
        swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    out = EncodedAudio{};
    auto sink = [&out](const AVPacket& p) { out.data.insert(out.data.end(), p.data, p.data + p.size); };
    bool ok = true;
    // Counted per channel; a trailing incomplete group is ignored, so 7 stereo values make 3.
    const std::size_t total = samples.size() / std::size_t(channels);
    for (std::size_t start = 0; ok && start < total; start += std::size_t(frameSize)) {
        // The last frame is padded with silence: block codecs take only whole frames.
        std::vector<std::int16_t> block(std::size_t(frameSize) * std::size_t(channels), 0);
        // With 3000 samples and frames of 1152, the starts are 0, 1152 and 2304; the last copies
        // 696 and leaves 456 silent.
        const std::size_t count = std::min<std::size_t>(std::size_t(frameSize), total - start);
        std::memcpy(block.data(), samples.data() + start * std::size_t(channels), count * std::size_t(channels) * 2);
        frame->nb_samples = frameSize;
        frame->format = format;
        av_channel_layout_copy(&frame->ch_layout, &context->ch_layout);
        frame->sample_rate = rate;
        // The unref at the end of each pass clears the frame, so its fields are set and a new
        // buffer is allocated every time; the encoder may keep the old one.
        if (av_frame_get_buffer(frame.get(), 0) < 0) ok = false;
        const std::uint8_t* in[1] = {reinterpret_cast<const std::uint8_t*>(block.data())};
        // Without a rate change nothing should stay inside the resampler, so any other count is
        // treated as a failure.
        if (ok && swr_convert(resampler, frame->extended_data, frameSize, in, frameSize) != frameSize) ok = false;
        // The time base is one sample, so the timestamp is the index of the block's first sample.
        frame->pts = std::int64_t(start);
        if (ok) ok = encode(context.get(), frame.get(), packet.get(), sink);
        av_frame_unref(frame.get());
    }
    if (ok) ok = encode(context.get(), nullptr, packet.get(), sink);
    swr_free(&resampler);

    std::vector<std::uint8_t> extra(context->extradata, context->extradata + std::max(context->extradata_size, 0));
    if (formatTag == 0x0055 && extra.empty()) {
        // MPEGLAYER3WAVEFORMAT: id 1, padding flag 2, block size, one frame a block, the usual codec delay.
        put16(extra, 1);
        put32(extra, 2);
        // Bytes of one frame, rounded down: 144 * 128000 / 44100 gives 417.
        put16(extra, std::uint32_t(144 * context->bit_rate / rate));
        put16(extra, 1);
        put16(extra, 1393);
    }
    const std::uint32_t blockAlign = context->block_align > 0 ? std::uint32_t(context->block_align) : 1;
    std::uint32_t bytesPerSecond = std::uint32_t(context->bit_rate / 8);
    // With fixed blocks the rate follows from the block itself: 1024 bytes holding 2036 samples at
    // 22050 Hz give 11089 bytes a second. The product is formed in 64 bits before the division.
    if (context->block_align > 0 && frameSize > 0)
        bytesPerSecond = std::uint32_t(std::int64_t(context->block_align) * rate / frameSize);
    // The field order and widths are those of WAVEFORMATEX, 18 bytes in all, ending with the count
    // of the extra bytes appended after it.
    put16(out.waveFormat, formatTag);
    put16(out.waveFormat, std::uint32_t(channels));
    put32(out.waveFormat, std::uint32_t(rate));
    put32(out.waveFormat, bytesPerSecond);
    put16(out.waveFormat, blockAlign);
    put16(out.waveFormat, std::uint32_t(context->bits_per_coded_sample));
    put16(out.waveFormat, std::uint32_t(extra.size()));
    out.waveFormat.insert(out.waveFormat.end(), extra.begin(), extra.end());
    return ok && !out.data.empty();
}

}  // namespace Platform::Codec
