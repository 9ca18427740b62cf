/*
 * Turns on the web engine features that the client's embedded pages need and suppresses the
 * context menu. The attributes belong to the view's current page, so a page installed later with
 * setPage needs this call again.
 */
#include "cloud/WebViewSetup.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

void setUpWebView(QWebEngineView* view)
{
    QWebEngineSettings* settings = view->page()->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
    settings->setAttribute(QWebEngineSettings::WebGLEnabled, true);
    settings->setAttribute(QWebEngineSettings::Accelerated2dCanvasEnabled, true);
    settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    // Lets a page loaded from a local URL request remote ones, which the engine refuses by
    // default.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    settings->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, true);
    view->setContextMenuPolicy(Qt::NoContextMenu);
}
