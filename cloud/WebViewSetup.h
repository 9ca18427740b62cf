#pragma once
// How the client sets up every embedded web page (the sign-in page, the main
// window's page, the service pages): scripts, storage, plugins and GPU drawing
// on, error pages shown, no context menu. GUI thread only. It lives in cloud,
// beside the web pages it serves, so that only targets that show web pages
// link the web engine; mainwindow reaches it through cloud.
class QWebEngineView;

void setUpWebView(QWebEngineView* view);
