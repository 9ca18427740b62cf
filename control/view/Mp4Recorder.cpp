#include "control/view/Mp4Recorder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int bitRate = 2000000;
constexpr int framesPerSecond = 25;
constexpr int pictureGroup = 10;

} // namespace

Mp4Recorder::Mp4Recorder(QString path) : path(std::move(path))
{
    avformat_network_init();
}

Mp4Recorder::~Mp4Recorder()
{
    close();
}

bool Mp4Recorder::open(int width, int height)
{
    if (output || encoder || width <= 0 || height <= 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    encoder = avcodec_alloc_context3(codec);
    if (!encoder)
        return false;
    encoder->bit_rate = bitRate;
    encoder->width = width;
    encoder->height = height;
    encoder->time_base = AVRational{1, framesPerSecond};
    encoder->framerate = AVRational{framesPerSecond, 1};
    encoder->gop_size = pictureGroup;
    encoder->max_b_frames = 1;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;

    const QByteArray file = path.toLocal8Bit();
    if (avformat_alloc_output_context2(&output, nullptr, nullptr, file.constData()) < 0 || !output) {
        close();
        return false;
    }
    // MP4 keeps the parameter sets in the sample description, not in the stream.
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, codec, nullptr) < 0) {
        close();
        return false;
    }
    stream = avformat_new_stream(output, nullptr);
    if (!stream) {
        close();
        return false;
    }
    stream->id = int(output->nb_streams) - 1;
    stream->time_base = encoder->time_base;
    if (avcodec_parameters_from_context(stream->codecpar, encoder) < 0) {
        close();
        return false;
    }
    if (!(output->oformat->flags & AVFMT_NOFILE) &&
        avio_open(&output->pb, file.constData(), AVIO_FLAG_WRITE) < 0) {
        close();
        return false;
    }
    // A file without its header cannot be finished into a playable one.
    if (avformat_write_header(output, nullptr) < 0) {
        close();
        return false;
    }
    inputFrame = av_frame_alloc();
    if (!inputFrame) {
        close();
        return false;
    }
    inputFrame->format = encoder->pix_fmt;
    inputFrame->width = encoder->width;
    inputFrame->height = encoder->height;
    if (av_image_alloc(inputFrame->data, inputFrame->linesize, width, height, encoder->pix_fmt, 32) < 0) {
        close();
        return false;
    }
    scaler = sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                            nullptr, nullptr, nullptr);
    if (!scaler) {
        close();
        return false;
    }
    frameCounter = 0;
    opened = true;
    return true;
}

void Mp4Recorder::writeFrame(const AVFrame* frame)
{
    if (!opened || !frame)
        return;
    // The scaler was made for one size and format; another would overrun its planes.
    if (frame->width != encoder->width || frame->height != encoder->height ||
        frame->format != AV_PIX_FMT_YUV420P)
        return;
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, inputFrame->data, inputFrame->linesize);
    inputFrame->pts = frameCounter++;
    if (avcodec_send_frame(encoder, inputFrame) < 0)
        return;
    writePackets(false);
}

void Mp4Recorder::writePackets(bool drain)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet)
        return;
    while (avcodec_receive_packet(encoder, packet) == 0) {
        // Every frame lasts one tick; without it the muxer's edit list cuts the last frame.
        if (packet->duration <= 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        av_interleaved_write_frame(output, packet);
        av_packet_unref(packet);
        if (!drain)
            break;
    }
    av_packet_free(&packet);
}

void Mp4Recorder::close()
{
    if (encoder && opened) {
        avcodec_send_frame(encoder, nullptr);
        writePackets(true);
    }
    if (output) {
        if (opened)
            av_write_trailer(output);
        if (!(output->oformat->flags & AVFMT_NOFILE) && output->pb)
            avio_closep(&output->pb);
        avformat_free_context(output);
        output = nullptr;
        stream = nullptr;
    }
    avcodec_free_context(&encoder);
    if (inputFrame) {
        av_freep(&inputFrame->data[0]);
        av_frame_free(&inputFrame);
    }
    sws_freeContext(scaler);
    scaler = nullptr;
    opened = false;
}
