#pragma once
// A label whose text changes every second at a steady width (a clock, an elapsed time). Its size
// is fixed to what its texts have needed so far, and grows only for a longer one: a new text then
// repaints the label alone instead of laying its whole window out again. UI thread.

#include <QLabel>

class TickingLabel : public QLabel {
public:
    using QLabel::QLabel;

    void setTickText(const QString &text);
};
