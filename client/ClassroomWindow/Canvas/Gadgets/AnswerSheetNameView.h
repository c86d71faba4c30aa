#pragma once

#include <QFrame>

class QLabel;

namespace LS {

// The label at the sheet's top-left corner that says whose page is shown.
class AnswerSheetNameView : public QFrame
{
    Q_OBJECT
public:
    explicit AnswerSheetNameView(QWidget *parent);

    // Shown as plain text: names come from other clients.
    void setLabel(const QString &text);

private:
    QLabel *m_text;
};

} // namespace LS
