#pragma once

#include <QLabel>

namespace LS {

// A label for text from others, such as a name or an answer, given before the label is first
// shown. A label takes its text for markup as soon as it gets it, before the application makes
// it plain on showing it, so the format is chosen first here.
inline QLabel *PlainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

} // namespace LS
