/*
 * Runs one frame at a time through a chain of buffer source, turning filters and buffer sink.
 * initFilters must have built the chain before filterFrame can push a frame in at the source and
 * pull the result from the sink. The graph owns both end points, so their pointers are cleared
 * whenever it is freed.
 */
#include "phoneview/render/FrameRotator.h"

#include <QtDebug>

#include <cstdio>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/pixfmt.h>
}

namespace {

// In FFmpeg transpose=1 is a quarter turn clockwise and transpose=2 one counterclockwise, so 270
// needs a single step. The match is exact: 360 or -90 gives null.
const char* filterFor(float angle)
{
    if (angle == 0.0f)
        return "null";
    if (angle == 90.0f)
        return "transpose=1";
    if (angle == 180.0f)
        return "transpose=2,transpose=2";
    if (angle == 270.0f)
        return "transpose=2";
    return nullptr;
}

} // namespace

FrameRotator::FrameRotator(QObject* parent) : QObject(parent), m_outFrame(av_frame_alloc()) {}

FrameRotator::~FrameRotator()
{
    avfilter_graph_free(&m_graph);
    av_frame_free(&m_outFrame);
}

QByteArray FrameRotator::sourceArguments(const AVFrame* frame)
{
    char args[512];
    // A 1280x720 YUV420P frame with square pixels declared as 1:1 gives
    // "video_size=1280x720:pix_fmt=0:time_base=1/25:pixel_aspect=1/1".
    std::snprintf(args, sizeof(args), "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                  frame->width, frame->height, frame->format, 1, 25, frame->sample_aspect_ratio.num,
                  frame->sample_aspect_ratio.den);
    return QByteArray(args);
}

void FrameRotator::initFilters(AVFrame* frame, float angle)
{
    qDebug() << "angle" << angle << "\n";
    const char* description = filterFor(angle);
    if (!description || !frame)
        return;

    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();

    avfilter_graph_free(&m_graph);
    m_srcCtx = nullptr;
    m_sinkCtx = nullptr;
    m_graph = avfilter_graph_alloc();

    const AVFilter* buffer = avfilter_get_by_name("buffer");
    const AVFilter* buffersink = avfilter_get_by_name("buffersink");
    const QByteArray args = sourceArguments(frame);
    qstrncpy(m_srcArgs, args.constData(), sizeof(m_srcArgs));

    bool ok = m_graph && outputs && inputs && buffer && buffersink &&
              avfilter_graph_create_filter(&m_srcCtx, buffer, "in", m_srcArgs, nullptr, m_graph) >= 0;
    if (ok) {
        // The sink takes YUV420P only; other inputs get a conversion in front of it.
        const enum AVPixelFormat pixelFormats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_NONE};
        // Allocated and initialised in separate steps, because the format list has to be set
        // before the sink is initialised.
        m_sinkCtx = avfilter_graph_alloc_filter(m_graph, buffersink, "out");
        ok = m_sinkCtx &&
             av_opt_set_int_list(m_sinkCtx, "pix_fmts", pixelFormats, AV_PIX_FMT_NONE,
                                 AV_OPT_SEARCH_CHILDREN) >= 0 &&
             avfilter_init_str(m_sinkCtx, nullptr) >= 0;
    }
    if (ok) {
        // The names are seen from the filter text: the source's open output feeds its "in", and
        // its "out" feeds the sink. They are duplicated because avfilter_inout_free frees them.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = m_srcCtx;
        outputs->pad_idx = 0;
        outputs->next = nullptr;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = m_sinkCtx;
        inputs->pad_idx = 0;
        inputs->next = nullptr;
        ok = avfilter_graph_parse_ptr(m_graph, description, &inputs, &outputs, nullptr) >= 0 &&
             avfilter_graph_config(m_graph, nullptr) >= 0;
    }
    // Parsing updates both lists, so this releases whatever is left, on success and failure alike.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);

    if (!ok) {
        // A graph that did not build is not kept: filterFrame then fails cleanly.
        qCritical() << "FrameRotator: filter graph" << description << "for" << m_srcArgs << "did not build\n";
        avfilter_graph_free(&m_graph);
        m_srcCtx = nullptr;
        m_sinkCtx = nullptr;
    }
}

AVFrame* FrameRotator::filterFrame(AVFrame* frame)
{
    // After a failed pull the rotator is spent; nothing more is pushed into it.
    if (!m_graph || !m_srcCtx || !m_sinkCtx || !m_outFrame || !frame)
        return nullptr;
    // KEEP_REF makes the source take its own reference; without it the caller's frame would be
    // emptied.
    if (av_buffersrc_add_frame_flags(m_srcCtx, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0)
        return nullptr;
    // Drops the previous picture's buffers before the frame is filled again, or they would leak.
    av_frame_unref(m_outFrame);
    if (av_buffersink_get_frame(m_sinkCtx, m_outFrame) < 0) {
        // This also nulls m_outFrame, which is what makes the check at the top refuse later calls,
        // even after a new initFilters.
        av_frame_free(&m_outFrame);
        return nullptr;
    }
    return m_outFrame;
}
