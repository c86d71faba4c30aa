#pragma once

#include "ClassroomWindow/Board/BoardToolButton.h"

#include <QGraphicsProxyWidget>
#include <QList>
#include <QPointer>

namespace LS {

class BoardStandardObject;

// The buttons that float to the right of a selected object. It lies in the bounding
// layer, whose scale is the object's.
class BoardToolBar : public QGraphicsProxyWidget
{
    Q_OBJECT
public:
    BoardToolBar(BoardStandardObject *object, const QList<BoardToolButton> &buttons);

    // Top-left 10 units right of the object, bottom level with the object's bottom.
    void adjust();
    BoardStandardObject *getObject() const;

private:
    QPointer<BoardStandardObject> m_object;
    QList<BoardToolButton> m_buttons;
};

} // namespace LS
