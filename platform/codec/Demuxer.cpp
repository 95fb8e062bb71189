/*
 * Opens a media file through the demuxer library, copies each stream's parameters into plain
 * structures, then reads the packets in file order and appends each one to the stream it belongs
 * to. Packet bytes are copied as stored, so the result stays usable after the library's context is
 * closed.
 */
#include "platform/codec/Demuxer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Platform::Codec {

std::optional<DemuxedFile> demuxFile(const std::string& path) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    // Declared only once the open has succeeded, so every later return, early or normal, closes
    // the input through the reference.
    struct Close {
        AVFormatContext*& c;
        ~Close() { avformat_close_input(&c); }
    } close{context};
    if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams == 0) return std::nullopt;

    DemuxedFile file;
    file.formatName = context->iformat && context->iformat->name ? context->iformat->name : "";
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        DemuxedStream s;
        s.kind = p->codec_type == AVMEDIA_TYPE_VIDEO   ? DemuxedStream::Kind::kVideo
                 : p->codec_type == AVMEDIA_TYPE_AUDIO ? DemuxedStream::Kind::kAudio
                                                       : DemuxedStream::Kind::kOther;
        s.codecName = avcodec_get_name(p->codec_id);
        s.width = p->width;
        s.height = p->height;
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        // Numerator and denominator are chosen by the same test, so both come from one rate: the
        // average one, or r_frame_rate when the average numerator is zero.
        s.rateNumerator = stream->avg_frame_rate.num ? stream->avg_frame_rate.num : stream->r_frame_rate.num;
        s.rateDenominator = stream->avg_frame_rate.num ? stream->avg_frame_rate.den : stream->r_frame_rate.den;
        file.streams.push_back(std::move(s));
    }

    AVPacket* packet = av_packet_alloc();
    if (!packet) return std::nullopt;
    while (av_read_frame(context, packet) >= 0) {
        // Some formats reveal new streams while being read; packets beyond the streams recorded
        // above are skipped.
        if (packet->stream_index >= 0 && static_cast<std::size_t>(packet->stream_index) < file.streams.size())
            file.streams[static_cast<std::size_t>(packet->stream_index)].packets.emplace_back(
                packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return file;
}

}  // namespace Platform::Codec
