#pragma once
// Signs in on the client's login page as simcloud's demo user would: fills
// the page's form and submits it, unless the form is gone or already filled
// (the page may be loaded again while the sign-in is under way). Header only:
// only tests that link the sign-in code include it.
#include "cloud/Login.h"

#include <QWebEnginePage>
#include <QWebEngineView>

inline void submitDemoLogin(Login* login)
{
    login->view()->page()->runJavaScript(
        QStringLiteral("(function () {"
                       "  var user = document.getElementById('username');"
                       "  if (!user || user.value) return;"
                       "  user.value = 'demo';"
                       "  document.getElementById('password').value = 'demo123';"
                       "  document.getElementById('submit').click();"
                       "})();"));
}
