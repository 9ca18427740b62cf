#include "phoneview/render/QYUVOpenGLWidget.h"

#include <QGuiApplication>
#include <QHash>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QScreen>
#include <QSurfaceFormat>
#include <QtDebug>

#include <cstring>
#include <vector>

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

// Four corners as a triangle strip, then their texture coordinates; texture
// row 0 (the picture's top line) at the top of the view.
const GLfloat vertexData[] = {
    -1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, 1.0f, 0.0f, 1.0f,
    1.0f,  0.0f,  0.0f, 1.0f, 1.0f,  1.0f, 0.0f,  0.0f, 1.0f, 0.0f,
};
static_assert(sizeof(vertexData) == 80, "four positions and four texture coordinates");
constexpr int textureCoordOffset = 12 * sizeof(GLfloat);

const char* const vertexSource = "attribute vec3 vertexIn;\n"
                                 "attribute vec2 textureIn;\n"
                                 "varying vec2 textureOut;\n"
                                 "void main(void)\n"
                                 "{\n"
                                 "    gl_Position = vec4(vertexIn, 1.0);\n"
                                 "    textureOut = textureIn;\n"
                                 "}\n";

// textureRGB holds the RGB picture, or the luma plane of a three-plane frame
// whose chroma planes are in textureU and textureV (BT.601, limited range).
const char* const fragmentSource =
    "varying vec2 textureOut;\n"
    "uniform sampler2D textureRGB;\n"
    "uniform sampler2D textureU;\n"
    "uniform sampler2D textureV;\n"
    "uniform float planar;\n"
    "void main(void)\n"
    "{\n"
    "    vec3 rgb;\n"
    "    if (planar > 0.5) {\n"
    "        float y = 1.1644 * (texture2D(textureRGB, textureOut).r - 0.0627);\n"
    "        float u = texture2D(textureU, textureOut).r - 0.5020;\n"
    "        float v = texture2D(textureV, textureOut).r - 0.5020;\n"
    "        rgb = vec3(y + 1.5960 * v, y - 0.3918 * u - 0.8130 * v, y + 2.0172 * u);\n"
    "    } else {\n"
    "        rgb = texture2D(textureRGB, textureOut).rgb;\n"
    "    }\n"
    "    gl_FragColor = vec4(rgb, 1.0);\n"
    "}\n";

// One program per GL share group: every view whose context is in the group
// uses it, whether or not the application shares all contexts. The program
// is a child of its group and goes with it. GUI thread only.
QHash<QOpenGLContextGroup*, QOpenGLShaderProgram*>& programsByGroup()
{
    static QHash<QOpenGLContextGroup*, QOpenGLShaderProgram*> programs;
    return programs;
}

QOpenGLShaderProgram* programForCurrentGroup(QOpenGLContext* context)
{
    QOpenGLContextGroup* group = context->shareGroup();
    auto& programs = programsByGroup();
    if (QOpenGLShaderProgram* built = programs.value(group))
        return built;

    QByteArray fragment(fragmentSource);
    if (context->isOpenGLES() && !fragment.contains("precision mediump int"))
        fragment.prepend("precision mediump int;\nprecision mediump float;\n");

    auto* program = new QOpenGLShaderProgram(group);
    const bool ok = program->addShaderFromSourceCode(QOpenGLShader::Vertex, vertexSource) &&
                    program->addShaderFromSourceCode(QOpenGLShader::Fragment, fragment) && program->link();
    if (!ok) {
        // Not kept: the next view to initialise tries again.
        qCritical() << "m_shaderProgram.link failed" << program->log() << "\n";
        delete program;
        return nullptr;
    }
    program->bind();
    program->setUniformValue("textureRGB", 0);
    program->setUniformValue("textureU", 1);
    program->setUniformValue("textureV", 2);
    programs.insert(group, program);
    QObject::connect(group, &QObject::destroyed, [group] { programsByGroup().remove(group); });
    return program;
}

int chromaSide(int side)
{
    return qRound(side / 2.0);
}

} // namespace

QYUVOpenGLWidget::QYUVOpenGLWidget(QWidget* parent) : QOpenGLWidget(parent, Qt::WindowFlags())
{
    screenScalePercent();
    QSurfaceFormat fmt = format();
    fmt.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    setFormat(fmt);
}

QYUVOpenGLWidget::~QYUVOpenGLWidget()
{
    // The base class destroys the context after this: its last signal must not reach a view that is gone.
    if (context())
        disconnect(context(), nullptr, this, nullptr);
    releaseGL();
}

int QYUVOpenGLWidget::screenScalePercent()
{
    static const int percent = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
        return int(ratio * 100.0);
    }();
    return percent;
}

QSize QYUVOpenGLWidget::sizeHint() const
{
    return size();
}

QSize QYUVOpenGLWidget::minimumSizeHint() const
{
    return QSize(50, 50);
}

void QYUVOpenGLWidget::setFrameSize(const QSize& size)
{
    if (size == m_frameSize)
        return;
    m_frameSize = size;
    m_texturesStale = true;
}

const QSize& QYUVOpenGLWidget::frameSize()
{
    return m_frameSize;
}

void QYUVOpenGLWidget::initializeGL()
{
    initializeOpenGLFunctions();
    glDisable(GL_DEPTH_TEST);

    m_vbo.create();
    m_vbo.bind();
    m_vbo.allocate(vertexData, sizeof(vertexData));

    m_program = programForCurrentGroup(context());
    if (m_program) {
        m_program->bind();
        m_program->setAttributeBuffer("vertexIn", GL_FLOAT, 0, 3, 3 * sizeof(GLfloat));
        m_program->enableAttributeArray("vertexIn");
        m_program->setAttributeBuffer("textureIn", GL_FLOAT, textureCoordOffset, 2, 2 * sizeof(GLfloat));
        m_program->enableAttributeArray("textureIn");
    }

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A new context (the view moved to another window) has none of the old textures.
    m_texturesReady = false;
    m_textures[0] = m_textures[1] = m_textures[2] = 0;
    m_texturesStale = m_frameSize.isValid();
    m_glReady = true;
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &QYUVOpenGLWidget::releaseGL,
            Qt::UniqueConnection);
}

void QYUVOpenGLWidget::releaseGL()
{
    if (!m_glReady || !context())
        return;
    makeCurrent();
    m_vbo.destroy();
    deleteTextures();
    doneCurrent();
    m_glReady = false;
    m_program = nullptr;
}

void QYUVOpenGLWidget::deleteTextures()
{
    if (m_glReady)
        glDeleteTextures(3, m_textures);
    m_textures[0] = m_textures[1] = m_textures[2] = 0;
    m_texturesReady = false;
    m_rgbStorage = QSize();
}

void QYUVOpenGLWidget::createTextures()
{
    glGenTextures(3, m_textures);
    for (GLuint name : m_textures) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_texturesReady = true;
    m_rgbStorage = QSize();
}

// With the context current: textures that match the frame size.
void QYUVOpenGLWidget::ensureTextures()
{
    if (m_texturesReady && !m_texturesStale)
        return;
    deleteTextures();
    createTextures();
    m_texturesStale = false;
}

void QYUVOpenGLWidget::resizeGL(int w, int h)
{
    applyViewport(deviceSide(w), deviceSide(h), w, h);
}

// The frame buffer's side in device pixels, rounded as the widget rounds it:
// a truncated percentage would leave a strip of the buffer undrawn.
int QYUVOpenGLWidget::deviceSide(int logical) const
{
    return qRound(logical * devicePixelRatioF());
}

QRect QYUVOpenGLWidget::computeViewport(int w, int h, const QSize& frame)
{
    const bool viewLandscape = w > h;
    const bool frameLandscape = frame.width() > frame.height();
    if (viewLandscape == frameLandscape || h <= 0 || frame.height() <= 0)
        return QRect(0, 0, w, h);
    const float viewRatio = float(w) / float(h);
    const float frameRatio = float(frame.width()) / float(frame.height());
    int width = w;
    int height = h;
    if (viewRatio > frameRatio)
        width = int(h * frameRatio);
    else if (frameRatio > viewRatio)
        height = int(w / frameRatio);
    return QRect((w - width) / 2, (h - height) / 2, width, height);
}

// (w, h) in device pixels for GL; the view rectangle is kept in widget coordinates.
void QYUVOpenGLWidget::applyViewport(int w, int h, int logicalW, int logicalH)
{
    const QRect viewport = computeViewport(w, h, m_frameSize);
    glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
    {
        QMutexLocker locker(&m_lock);
        m_viewRect = computeViewport(logicalW, logicalH, m_frameSize);
    }
    if (viewport != QRect(0, 0, w, h)) {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void QYUVOpenGLWidget::paintGL()
{
    if (!isVisible())
        return;
    if (m_texturesStale) {
        deleteTextures();
        createTextures();
        m_texturesStale = false;
    }
    if (!m_pendingImage.isNull()) {
        uploadImage(m_pendingImage);
        m_pendingImage = QImage();
    }
    if (!isVisible() || !m_texturesReady || !m_program) {
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }

    applyViewport(deviceSide(width()), deviceSide(height()), width(), height());

    m_program->bind();
    m_vbo.bind();
    m_program->setAttributeBuffer("vertexIn", GL_FLOAT, 0, 3, 3 * sizeof(GLfloat));
    m_program->setAttributeBuffer("textureIn", GL_FLOAT, textureCoordOffset, 2, 2 * sizeof(GLfloat));
    m_program->setUniformValue("planar", m_planar ? 1.0f : 0.0f);
    if (m_planar) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_textures[1]);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, m_textures[2]);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_textures[0]);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void QYUVOpenGLWidget::updateImage(const QImage& image)
{
    if (image.isNull() || !m_frameSize.isValid())
        return;
    if (!m_glReady) {
        m_pendingImage = image;
        return;
    }
    makeCurrent();
    uploadImage(image);
    doneCurrent();
}

// With the context current.
void QYUVOpenGLWidget::uploadImage(const QImage& image)
{
    const QImage rgb =
        image.format() == QImage::Format_RGB888 ? image : image.convertToFormat(QImage::Format_RGB888);
    ensureTextures();
    glBindTexture(GL_TEXTURE_2D, m_textures[0]);
    // QImage rows start on 4-byte boundaries, as GL's default unpack alignment expects.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Same size as the last picture: its storage is overwritten in place
    // rather than given up and allocated again for every picture.
    if (m_rgbStorage == rgb.size()) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, rgb.width(), rgb.height(), GL_RGB, GL_UNSIGNED_BYTE,
                        rgb.constBits());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, rgb.width(), rgb.height(), 0, GL_RGB, GL_UNSIGNED_BYTE,
                     rgb.constBits());
        m_rgbStorage = rgb.size();
    }
    m_planar = false;
}

void QYUVOpenGLWidget::updateTextures(quint8* dataY, quint8* dataU, quint8* dataV, quint32 linesizeY,
                                      quint32 linesizeU, quint32 linesizeV)
{
    if (!m_frameSize.isValid() || !m_glReady)
        return;
    makeCurrent();
    ensureTextures();
    const bool uploaded = uploadPlane(0, dataY, linesizeY);
    uploadPlane(1, dataU, linesizeU);
    uploadPlane(2, dataV, linesizeV);
    // Back to GL's defaults, so the next RGB picture is read with unpadded rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    doneCurrent();
    if (uploaded)
        m_planar = true;
}

// With the context current.
bool QYUVOpenGLWidget::uploadPlane(int index, const quint8* data, quint32 linesize)
{
    if (!data || !isShown())
        return false;
    const int w = index == 0 ? m_frameSize.width() : chromaSide(m_frameSize.width());
    const int h = index == 0 ? m_frameSize.height() : chromaSide(m_frameSize.height());
    const QOpenGLContext* ctx = QOpenGLContext::currentContext();
    const bool rowLengthSupported = !ctx->isOpenGLES() || ctx->format().majorVersion() >= 3;

    std::vector<quint8> packed;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (rowLengthSupported) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(linesize));
    } else if (int(linesize) != w) {
        packed.resize(size_t(w) * size_t(h));
        for (int row = 0; row < h; ++row)
            std::memcpy(packed.data() + size_t(row) * size_t(w), data + size_t(row) * linesize, size_t(w));
        data = packed.data();
    }
    glBindTexture(GL_TEXTURE_2D, m_textures[index]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, data);
    if (index == 0)
        m_rgbStorage = QSize(); // the picture texture now holds a luma plane
    return true;
}

bool QYUVOpenGLWidget::clearFrame()
{
    // The frame size is read on the view's own thread, where it is written.
    return QMetaObject::invokeMethod(
        this,
        [this] {
            const int w = m_frameSize.width();
            const int h = m_frameSize.height();
            if (w <= 0 || h <= 0)
                return;
            const int cw = chromaSide(w);
            const int ch = chromaSide(h);
            std::vector<quint8> luma(size_t(w) * size_t(h), 128);
            std::vector<quint8> chroma(size_t(cw) * size_t(ch), 128);
            updateTextures(luma.data(), chroma.data(), chroma.data(), quint32(w), quint32(cw), quint32(cw));
            update();
        },
        Qt::QueuedConnection);
}

void QYUVOpenGLWidget::setViewSize(const QSize& size)
{
    resize(size);
    update();
}

QRect QYUVOpenGLWidget::viewRect()
{
    QMutexLocker locker(&m_lock);
    return m_viewRect;
}

void QYUVOpenGLWidget::setShown(bool shown)
{
    {
        QMutexLocker locker(&m_lock);
        m_shown = shown;
    }
    // Outside the lock: showing may run the GL set-up, which takes it.
    setVisible(shown);
}

bool QYUVOpenGLWidget::isShown()
{
    QMutexLocker locker(&m_lock);
    return m_shown;
}

void QYUVOpenGLWidget::setPhoneId(const QString& id)
{
    m_phoneId = id;
}

QImage QYUVOpenGLWidget::grabImage()
{
    return grabFramebuffer();
}
