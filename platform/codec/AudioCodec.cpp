/*
 * Decodes compressed WAVE audio to interleaved 16-bit PCM with FFmpeg, at a chosen rate and in one
 * or two channels. A driver names a decoder, and a stream opened from it is fed through convert
 * with a prepared header. Source bytes are cut into packets by a parser where the codec has one,
 * otherwise by block size; decoded frames pass through the resampler into a carry buffer, and from
 * there into the caller's destination. The carry, the parser and the decoder keep their contents
 * between calls, so a jump in the source needs reset first.
 */
#include "platform/codec/AudioCodec.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>
#include <map>

namespace Platform::Codec {
namespace {

// WAVE format tags and the codec each names. The tags are those whose data can be decoded from the bytes
// of a WAV or AVI stream alone: raw AAC (0x00FF) and the Vorbis modes need packet boundaries that an
// interleaved byte stream no longer has, so they are left out.
struct TagCodec {
    std::uint16_t tag;
    AVCodecID codec;
};
constexpr TagCodec kTagCodecs[] = {
    {0x0001, AV_CODEC_ID_PCM_S16LE},     {0x0002, AV_CODEC_ID_ADPCM_MS},    {0x0003, AV_CODEC_ID_PCM_F32LE},
    {0x0006, AV_CODEC_ID_PCM_ALAW},      {0x0007, AV_CODEC_ID_PCM_MULAW},   {0x0011, AV_CODEC_ID_ADPCM_IMA_WAV},
    {0x0020, AV_CODEC_ID_ADPCM_YAMAHA},  {0x0022, AV_CODEC_ID_TRUESPEECH},  {0x0031, AV_CODEC_ID_GSM_MS},
    {0x0050, AV_CODEC_ID_MP2},           {0x0055, AV_CODEC_ID_MP3},         {0x0061, AV_CODEC_ID_ADPCM_IMA_DK4},
    {0x0062, AV_CODEC_ID_ADPCM_IMA_DK3}, {0x0160, AV_CODEC_ID_WMAV1},       {0x0161, AV_CODEC_ID_WMAV2},
    {0x0162, AV_CODEC_ID_WMAPRO},        {0x0163, AV_CODEC_ID_WMALOSSLESS}, {0x0200, AV_CODEC_ID_ADPCM_CT},
    {0x028F, AV_CODEC_ID_ADPCM_G722},    {0x1600, AV_CODEC_ID_AAC},         {0x2000, AV_CODEC_ID_AC3},
    {0x2001, AV_CODEC_ID_DTS},           {0xF1AC, AV_CODEC_ID_FLAC},
};

// Blocks smaller than this go to the decoder several at a time, up to about kPacketBytes.
constexpr std::uint32_t kSmallBlock = 256;
constexpr std::uint32_t kPacketBytes = 4096;
constexpr std::uint32_t kMaxChannels = 8;
constexpr std::uint32_t kMaxRate = 768000;

// FFmpeg refuses to open experimental decoders unless asked to be lenient, and hardware ones
// depend on the machine, so neither kind counts as usable.
bool usable(const AVCodec* codec) {
    return av_codec_is_decoder(codec) && codec->type == AVMEDIA_TYPE_AUDIO &&
           !(codec->capabilities & (AV_CODEC_CAP_EXPERIMENTAL | AV_CODEC_CAP_HARDWARE));
}

std::uint16_t read16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before its shift, because a value of 0x80 or more would not
// fit a signed int. Bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t read32(const std::uint8_t* p) {
    return std::uint32_t(p[0] | p[1] << 8 | p[2] << 16) | std::uint32_t(p[3]) << 24;
}

}  // namespace

std::vector<AudioDriverDetails> listAudioDrivers() {
    std::vector<AudioDriverDetails> drivers;
    void* iterator = nullptr;
    std::uint32_t priority = 0;
    while (const AVCodec* codec = av_codec_iterate(&iterator)) {
        if (!av_codec_is_decoder(codec) || codec->type != AVMEDIA_TYPE_AUDIO) continue;
        // Counts audio decoders without a known tag as well, so the numbers follow FFmpeg's own
        // order but may have gaps: if the second decoder has no tag, the list holds priorities 1
        // and 3.
        ++priority;
        AudioDriverDetails details;
        for (const TagCodec& entry : kTagCodecs)
            if (entry.codec == codec->id) details.formatTags.push_back(entry.tag);
        if (details.formatTags.empty()) continue;
        details.id = codec->name;
        details.longName = codec->long_name ? codec->long_name : codec->name;
        // An unusable decoder stays in the list with support 0; AudioDriver::open returns null for
        // its id.
        details.support = usable(codec) ? kDriverSupportCodec : 0;
        details.priority = priority;
        drivers.push_back(std::move(details));
    }
    return drivers;
}

// Asks for FFmpeg's preferred decoder of each codec, so a tag is reported only if that one is
// usable, whatever other decoders exist for the codec.
std::vector<std::uint16_t> decodableFormatTags() {
    std::vector<std::uint16_t> tags;
    for (const TagCodec& entry : kTagCodecs) {
        const AVCodec* codec = avcodec_find_decoder(entry.codec);
        if (codec && usable(codec)) tags.push_back(entry.tag);
    }
    std::sort(tags.begin(), tags.end());
    return tags;
}

// The id is a decoder name as listAudioDrivers reports it, not a codec or tag name.
std::unique_ptr<AudioDriver> AudioDriver::open(const std::string& id) {
    const AVCodec* codec = avcodec_find_decoder_by_name(id.c_str());
    if (!codec || !usable(codec)) return nullptr;
    return std::unique_ptr<AudioDriver>(new AudioDriver(id, codec));
}

AudioDriver::~AudioDriver() = default;

// Owns the FFmpeg objects of one stream. Its destructor copes with members that are still null, so
// open can return at any step and leave the cleanup to it.
struct AudioStream::State {
    AVCodecContext* context = nullptr;
    AVCodecParserContext* parser = nullptr;
    bool parsed = false;  // the format is split into packets by a parser
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    std::uint32_t blockAlign = 1;
    std::uint32_t outputChannels = 2;
    std::uint32_t outputRate = 0;
    // The input the resampler was set up for.
    AVChannelLayout inLayout{};
    int inFormat = -1;
    int inRate = 0;
    // Decoded PCM that did not fit the last destination.
    std::vector<std::uint8_t> carry;
    // Bytes before this offset were already delivered. Once it reaches the end of the carry, both
    // are reset to empty.
    std::size_t carryOffset = 0;
    std::vector<std::int16_t> converted;
    // The source of the current call, followed by the padding the library reads ahead into.
    std::vector<std::uint8_t> input;

    ~State() {
        av_channel_layout_uninit(&inLayout);
        swr_free(&resampler);
        if (parser) av_parser_close(parser);
        avcodec_free_context(&context);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    std::uint32_t frameBytes() const { return outputChannels * 2; }

    // Keeps the resampler while sample format, rate and channel layout match those it was set up
    // for, and rebuilds it otherwise, since a stream may change them midway and the decoder's real
    // output is known only from its frames.
    bool setUpResampler(const AVFrame& decoded) {
        if (resampler && decoded.format == inFormat && decoded.sample_rate == inRate &&
            av_channel_layout_compare(&decoded.ch_layout, &inLayout) == 0)
            return true;
        swr_free(&resampler);
        av_channel_layout_uninit(&inLayout);
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, int(outputChannels));
        AVChannelLayout source{};
        // A decoder may give just a channel count; the usual layout for that count tells the
        // resampler how to mix the channels.
        if (decoded.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&source, decoded.ch_layout.nb_channels);
        else if (av_channel_layout_copy(&source, &decoded.ch_layout) < 0)
            return false;
        const int result = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, int(outputRate), &source,
                                               AVSampleFormat(decoded.format), decoded.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&outLayout);
        if (result < 0 || swr_init(resampler) < 0) {
            av_channel_layout_uninit(&source);
            swr_free(&resampler);
            return false;
        }
        // The plain copy hands over whatever the layout owns, so source must not be released after
        // this.
        inLayout = source;
        inFormat = decoded.format;
        inRate = decoded.sample_rate;
        return true;
    }

    // Converts one decoded frame to the output PCM and appends it to the carry.
    std::int32_t append(const AVFrame& decoded) {
        if (decoded.nb_samples <= 0) return kOk;
        if (!setUpResampler(decoded)) return kNotPossible;
        // An upper bound that includes samples the resampler still holds from earlier frames; the
        // real number is what swr_convert returns.
        const int capacity = swr_get_out_samples(resampler, decoded.nb_samples);
        if (capacity < 0) return kError;
        converted.resize(std::size_t(capacity) * outputChannels);
        auto* out = reinterpret_cast<std::uint8_t*>(converted.data());
        const int produced = swr_convert(resampler, &out, capacity,
                                         const_cast<const std::uint8_t**>(decoded.extended_data), decoded.nb_samples);
        if (produced < 0) return kError;
        // Storage is reused only when everything was delivered; otherwise the new PCM goes behind
        // the bytes still waiting, which keeps the play order.
        if (carryOffset == carry.size()) carry.clear(), carryOffset = 0;
        const std::size_t bytes = std::size_t(produced) * frameBytes();
        carry.insert(carry.end(), out, out + bytes);
        return kOk;
    }

    std::int32_t receiveAll() {
        for (;;) {
            const int result = avcodec_receive_frame(context, frame);
            // Both are normal ends: the decoder wants another packet, or it has been drained after
            // the null packet from finish().
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return kOk;
            if (result < 0) return result == AVERROR(ENOMEM) ? kNoMemory : kNotPossible;
            const std::int32_t appended = append(*frame);
            av_frame_unref(frame);
            if (appended != kOk) return appended;
        }
    }

    // Sends one packet and collects every frame it yields. The size must be above zero, and the
    // data must be followed by FFmpeg's input padding, which convert adds to its copy of the
    // source.
    std::int32_t decode(const std::uint8_t* data, std::uint32_t size) {
        packet->data = const_cast<std::uint8_t*>(data);
        packet->size = int(size);
        int result = avcodec_send_packet(context, packet);
        // The decoder takes no input while frames are waiting, so they are fetched and the same
        // packet is sent once more.
        if (result == AVERROR(EAGAIN)) {
            const std::int32_t drained = receiveAll();
            if (drained != kOk) return drained;
            result = avcodec_send_packet(context, packet);
        }
        // The packet only borrowed the bytes; clearing it leaves no pointer into a buffer that the
        // next call may resize.
        packet->data = nullptr;
        packet->size = 0;
        if (result < 0) return result == AVERROR(ENOMEM) ? kNoMemory : kNotPossible;
        return receiveAll();
    }

    // Moves as much of the carry as fits (whole frames) to the destination.
    void drain(AudioStreamHeader& header) {
        const std::size_t room = header.destinationLength - header.destinationLengthUsed;
        std::size_t bytes = std::min(room, carry.size() - carryOffset);
        // Never splits a sample frame. With room for 10 bytes, 20 waiting and 4-byte stereo
        // frames, 8 are copied and 12 stay for the next call.
        bytes -= bytes % frameBytes();
        if (!bytes) return;
        std::memcpy(header.destination + header.destinationLengthUsed, carry.data() + carryOffset, bytes);
        header.destinationLengthUsed += std::uint32_t(bytes);
        carryOffset += bytes;
        if (carryOffset == carry.size()) carry.clear(), carryOffset = 0;
    }

    // The end of the stream: what the parser holds goes to the decoder, and the decoder lets out what it
    // holds. Both start afresh afterwards, so that a stream read again from its start decodes as before.
    // A frame cut off by the end cannot be decoded and is dropped.
    std::int32_t finish(AudioStreamHeader& header) {
        std::int32_t result = kOk;
        // An empty input makes the parser give up what it has buffered; the guard bounds the loop
        // should it keep returning packets. Decode errors other than lack of memory are passed
        // over, because a truncated last frame is expected here.
        for (int guard = 0; parsed && parser && guard < 4096; ++guard) {
            std::uint8_t* packetData = nullptr;
            int packetSize = 0;
            av_parser_parse2(parser, context, &packetData, &packetSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (packetSize <= 0) break;
            if (decode(packetData, std::uint32_t(packetSize)) == kNoMemory) result = kNoMemory;
        }
        if (avcodec_send_packet(context, nullptr) >= 0 && receiveAll() == kNoMemory) result = kNoMemory;
        // After the null packet the decoder accepts no more input until it is flushed.
        avcodec_flush_buffers(context);
        if (parsed) {
            av_parser_close(parser);
            parser = av_parser_init(context->codec_id);
        }
        // PCM that does not fit stays in the carry, and the next convert call delivers it before
        // anything else.
        drain(header);
        return result;
    }

    // Meant to be asked right after drain: bytes still in the carry then mean that not even one
    // more frame fits.
    bool destinationFull(const AudioStreamHeader& header) const {
        return header.destinationLength - header.destinationLengthUsed < frameBytes() || carryOffset < carry.size();
    }
};

AudioStream::AudioStream(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioStream::~AudioStream() = default;

// Reads the fields at their fixed WAVEFORMATEX offsets, so at least the first 16 bytes must be
// present. Null stands for a bad format, an unsupported output, a decoder that will not open or a
// lack of memory.
std::unique_ptr<AudioStream> AudioStream::open(const AudioDriver& driver, const std::uint8_t* waveFormat,
                                               std::size_t waveFormatSize, std::uint32_t outputChannels,
                                               std::uint32_t outputRate) {
    if (!waveFormat || waveFormatSize < 16) return nullptr;
    const std::uint32_t channels = read16(waveFormat + 2);
    const std::uint32_t rate = read32(waveFormat + 4);
    const std::uint32_t bytesPerSecond = read32(waveFormat + 8);
    const std::uint32_t blockAlign = read16(waveFormat + 12);
    const std::uint32_t bits = read16(waveFormat + 14);
    std::size_t extraSize = 0;
    // The stated size is limited to the bytes really there: a 40-byte format claiming 32 extra
    // bytes has 40 - 18 = 22, and 22 are used.
    if (waveFormatSize >= 18) extraSize = std::min<std::size_t>(read16(waveFormat + 16), waveFormatSize - 18);
    if (channels < 1 || channels > kMaxChannels || rate < 1 || rate > kMaxRate) return nullptr;
    if (outputChannels < 1 || outputChannels > 2 || outputRate < 1 || outputRate > kMaxRate) return nullptr;

    const auto* codec = static_cast<const AVCodec*>(driver.codec_);
    auto state = std::make_unique<State>();
    state->context = avcodec_alloc_context3(codec);
    state->packet = av_packet_alloc();
    state->frame = av_frame_alloc();
    if (!state->context || !state->packet || !state->frame) return nullptr;
    AVCodecContext& context = *state->context;
    av_channel_layout_default(&context.ch_layout, int(channels));
    context.sample_rate = int(rate);
    context.block_align = int(blockAlign);
    context.bit_rate = std::int64_t(bytesPerSecond) * 8;
    context.bits_per_coded_sample = int(bits);
    context.thread_count = 1;
    if (extraSize) {
        // Allocated with FFmpeg's allocator because freeing the context also frees it; the zeroed
        // padding is needed since decoders may read past the end.
        context.extradata = static_cast<std::uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context.extradata) return nullptr;
        std::memcpy(context.extradata, waveFormat + 18, extraSize);
        context.extradata_size = int(extraSize);
    }
    if (avcodec_open2(&context, codec, nullptr) < 0) return nullptr;
    // Decides how convert cuts the source. With a parser the input may be split at any byte, hence
    // a block size of 1; without one it must come in whole blocks of the format's size.
    state->parser = av_parser_init(codec->id);
    if (!state->parser && blockAlign == 0) return nullptr;  // no way to find where a block ends
    state->parsed = state->parser != nullptr;
    state->blockAlign = state->parsed ? 1 : blockAlign;
    state->outputChannels = outputChannels;
    state->outputRate = outputRate;
    return std::unique_ptr<AudioStream>(new AudioStream(std::move(state)));
}

// Checks the buffers and sets the flag convert insists on; nothing is allocated or locked. A
// source length of zero is accepted, as a call that only drains or ends the stream needs no input.
std::int32_t AudioStream::prepareHeader(AudioStreamHeader& header) {
    if (!header.source || !header.destination || !header.destinationLength) return kInvalidParam;
    header.prepared = true;
    return kOk;
}

void AudioStream::unprepareHeader(AudioStreamHeader& header) { header.prepared = false; }

std::uint32_t AudioStream::blockAlign() const { return state_->blockAlign; }

// Zero means that the count is unknown or not fixed, as for parsed formats. For 16-bit stereo PCM
// with 4-byte blocks the result is 1.
std::uint32_t AudioStream::samplesPerBlock() const {
    const State& s = *state_;
    if (s.parsed) return 0;
    const int samples = av_get_audio_frame_duration(s.context, int(s.blockAlign));
    return samples > 0 ? std::uint32_t(samples) : 0;
}

// For a jump to another place in the source: drops buffered input, decoder history and PCM not yet
// delivered, so nothing from the old place comes out after it.
void AudioStream::reset() {
    State& s = *state_;
    avcodec_flush_buffers(s.context);
    if (s.parsed) {
        // A parser cannot be emptied: a new one starts without the bytes of a half-seen frame.
        av_parser_close(s.parser);
        s.parser = av_parser_init(s.context->codec_id);
    }
    s.carry.clear();
    s.carryOffset = 0;
}

// Runs until the source is used up or the destination is full, and returns kOk in both cases. The
// caller must look at sourceLengthUsed and pass the unused rest again. Set streamEnd only with the
// last data, as it makes the decoder give out its held frames and start afresh.
std::int32_t AudioStream::convert(AudioStreamHeader& header, bool streamEnd) {
    if (!header.prepared) return kInvalidParam;
    State& s = *state_;
    header.sourceLengthUsed = 0;
    header.destinationLengthUsed = 0;
    if (header.sourceLength && !header.source) return kInvalidParam;
    // reset and finish replace the parser, and that allocation can fail; the stream then reports
    // it here.
    if (s.parsed && !s.parser) return kNoMemory;
    // The decoder may read beyond the end of its data, which the caller's buffer does not allow
    // for, so it works on a zero-padded copy.
    s.input.resize(std::size_t(header.sourceLength) + AV_INPUT_BUFFER_PADDING_SIZE);
    if (header.sourceLength) std::memcpy(s.input.data(), header.source, header.sourceLength);
    std::memset(s.input.data() + header.sourceLength, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    for (;;) {
        // PCM left from an earlier call or the last packet goes out before more source is read,
        // which keeps the order and stops the carry from growing while the destination is full.
        s.drain(header);
        if (s.destinationFull(header)) return kOk;
        const std::uint32_t left = header.sourceLength - header.sourceLengthUsed;
        const std::uint8_t* data = s.input.data() + header.sourceLengthUsed;
        std::int32_t result = kOk;
        if (s.parsed) {
            if (!left) return streamEnd ? s.finish(header) : kOk;
            std::uint8_t* packetData = nullptr;
            int packetSize = 0;
            const int consumed = av_parser_parse2(s.parser, s.context, &packetData, &packetSize, data, int(left),
                                                  AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (consumed < 0) return kNotPossible;
            // The parser can take bytes without completing a packet; it keeps them, so they count
            // as used and must not be passed again.
            header.sourceLengthUsed += std::uint32_t(consumed);
            if (packetSize > 0) {
                result = s.decode(packetData, std::uint32_t(packetSize));
            } else if (consumed == 0) {
                // No packet and no progress: another round with the same bytes would loop forever.
                return kOk;
            }
        } else {
            // A partial block is left unused for the caller to pass again with more data. With
            // 1024-byte blocks and 2500 bytes, 2048 are used and 452 remain.
            if (left < s.blockAlign) return streamEnd ? s.finish(header) : kOk;
            std::uint32_t bytes = s.blockAlign;
            // Rounds down to whole blocks, and at least one is there because left was checked
            // above. With 36-byte blocks and plenty of input, 4096 / 36 gives 113 blocks, or 4068
            // bytes.
            if (s.blockAlign < kSmallBlock) bytes = std::min(left, kPacketBytes) / s.blockAlign * s.blockAlign;
            header.sourceLengthUsed += bytes;
            result = s.decode(data, bytes);
        }
        if (result != kOk) {
            // The decoder starts afresh after the damaged block; what came before stays converted.
            avcodec_flush_buffers(s.context);
            // The failed bytes already count in sourceLengthUsed, so a caller that goes on from
            // there skips the damage instead of meeting it again.
            s.drain(header);
            return result;
        }
    }
}

}  // namespace Platform::Codec
