#pragma once
// Holds an FFmpeg scaling context for a tile's frames; owned by the tile's
// PhoneCtxState and used on the GUI thread only.
#include <QObject>

struct SwsContext;

class YUVScaler : public QObject {
    Q_OBJECT

public:
    explicit YUVScaler(QObject* parent = nullptr);
    ~YUVScaler() override;

    SwsContext* context() const { return m_ctx; }

private:
    SwsContext* m_ctx = nullptr;
};
