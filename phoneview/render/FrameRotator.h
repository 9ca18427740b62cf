#pragma once
// Turns decoded video frames by a multiple of 90 degrees clockwise through an
// FFmpeg filter graph of "transpose" filters. Used on its tile's thread only;
// owns its graph and its output frame.
#include <QObject>

struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class FrameRotator : public QObject {
    Q_OBJECT

public:
    explicit FrameRotator(QObject* parent = nullptr);
    ~FrameRotator() override;

    // Builds the graph for frames shaped like frame, turned by angle (0, 90,
    // 180 or 270); any other angle leaves the graph as it was.
    void initFilters(AVFrame* frame, float angle);
    // The turned frame, owned by the rotator and valid until the next call;
    // null on failure. The caller keeps its frame.
    AVFrame* filterFrame(AVFrame* frame);

    // The argument text of the buffer source for frames shaped like frame.
    static QByteArray sourceArguments(const AVFrame* frame);

private:
    AVFilterContext* m_sinkCtx = nullptr;
    AVFilterContext* m_srcCtx = nullptr;
    AVFilterGraph* m_graph = nullptr;
    char m_srcArgs[512] = {};
    AVFrame* m_outFrame = nullptr;
};
