#pragma once
// What the paste window needs of the window that opens it: the top-level
// widget to stand beside. The control window, a floor above this one, is one;
// the paste window never names its class. GUI thread.
class QWidget;

class PasteOwner {
public:
    virtual QWidget* pasteOwnerWindow() = 0;

protected:
    ~PasteOwner() = default;
};
