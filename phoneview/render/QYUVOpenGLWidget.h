#pragma once
// The OpenGL picture view of tiles and control windows: draws the latest RGB
// picture, or a three-plane YUV 4:2:0 frame, over the whole view, letterboxed
// in mid-grey when the picture's orientation differs from the view's.
// GUI thread only, except clearFrame (any thread). The lock guards the shown
// flag and the view rectangle. The shader program is shared by every view of
// one GL share group and lives as long as that group.
#include <QMutex>
#include <QOpenGLBuffer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QRect>
#include <QSize>

class QOpenGLShaderProgram;

class QYUVOpenGLWidget : public QOpenGLWidget, protected QOpenGLFunctions {
    Q_OBJECT

public:
    explicit QYUVOpenGLWidget(QWidget* parent = nullptr);
    ~QYUVOpenGLWidget() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void setFrameSize(const QSize& size);
    const QSize& frameSize();
    // Replaces the picture (RGB888; other formats are converted). Schedules no repaint.
    void updateImage(const QImage& image);
    void updateTextures(quint8* dataY, quint8* dataU, quint8* dataV, quint32 linesizeY, quint32 linesizeU,
                        quint32 linesizeV);
    // Queues a mid-grey frame of the current frame size; false when it could not be queued.
    bool clearFrame();
    void setViewSize(const QSize& size);
    // The picture's rectangle within the view, in widget coordinates.
    QRect viewRect();
    void setShown(bool shown);
    bool isShown();
    void setPhoneId(const QString& id);
    QImage grabImage();

    // The picture rectangle inside a target of width w and height h.
    static QRect computeViewport(int w, int h, const QSize& frame);
    // Percent of the screen's device pixel ratio, read once per process
    // (the frame buffer itself is sized by the widget's own ratio).
    static int screenScalePercent();

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    int deviceSide(int logical) const;
    void applyViewport(int w, int h, int logicalW, int logicalH);
    void deleteTextures();
    void createTextures();
    void ensureTextures();
    bool uploadPlane(int index, const quint8* data, quint32 linesize);
    void uploadImage(const QImage& image);
    void releaseGL();

    QSize m_frameSize{-1, -1};
    bool m_texturesStale = false;
    bool m_texturesReady = false;
    QOpenGLBuffer m_vbo{QOpenGLBuffer::VertexBuffer};
    GLuint m_textures[3] = {0, 0, 0};
    QString m_phoneId;
    QMutex m_lock;
    bool m_shown = true;
    QRect m_viewRect;

    bool m_glReady = false;
    bool m_planar = false; // what the last upload was: planes or an RGB picture
    QSize m_rgbStorage;    // size of the RGB storage of the picture texture, invalid when none
    QImage m_pendingImage; // an image that came before the GL was set up
    QOpenGLShaderProgram* m_program = nullptr;
};
