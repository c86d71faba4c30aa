#pragma once

#include <QFrame>

namespace LS {

// The classroom's chat panel.
class PublicChatView : public QFrame
{
    Q_OBJECT
public:
    explicit PublicChatView(QWidget *parent = nullptr);
};

} // namespace LS
