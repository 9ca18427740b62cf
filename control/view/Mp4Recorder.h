#pragma once
// Writes decoded YUV 4:2:0 phone frames as H.264 into an MP4 file (25 frames a
// second by frame count, not wall time). Owned by the control view and used on
// the GUI thread only; holds its FFmpeg contexts until close.
#include <QString>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVStream;
struct SwsContext;

class Mp4Recorder {
public:
    explicit Mp4Recorder(QString path);
    ~Mp4Recorder();
    Mp4Recorder(const Mp4Recorder&) = delete;
    Mp4Recorder& operator=(const Mp4Recorder&) = delete;

    // False when the encoder, the file or its header cannot be made; what was
    // made so far is released by close.
    bool open(int width, int height);
    // One frame of the opened size and format; any other frame is dropped.
    void writeFrame(const AVFrame* frame);
    // Drains the encoder and finishes the file; harmless when not open.
    void close();

    bool isOpen() const { return opened; }
    const QString& filePath() const { return path; }

private:
    // Writes at most one packet, or every packet left when drain is set.
    void writePackets(bool drain);

    QString path;
    AVFormatContext* output = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* inputFrame = nullptr;
    SwsContext* scaler = nullptr;
    int frameCounter = 0;
    bool opened = false;
};
