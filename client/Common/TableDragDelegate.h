#pragma once

#include <QModelIndex>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>

class QMouseEvent;
class QTableView;

namespace LS {

// Base of dragging a table row onto another row. It follows the press, shows and
// moves a floating frame under the pointer and reports the drop; the subclass makes
// the frame, sets the rules and performs the action.
//
// The owner installs the delegate as event filter on the view's viewport and turns
// on the view's mouse tracking, so that the frame follows the row under the pointer.
class TableDragDelegate : public QObject
{
    Q_OBJECT
public:
    explicit TableDragDelegate(QTableView *view);

    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual QWidget *createDisplayFrame() = 0;
    virtual void setDisplayFrame() = 0;
    virtual void updateDisplayFrame(const QModelIndex &index) = 0;
    virtual bool isValidMove(const QPoint &pos) const;
    virtual QSize iconSize() const = 0;
    virtual void onMouseRelease(QModelIndex index) = 0;
    virtual bool canMove(const QModelIndex &index) const = 0;

signals:
    void dragDone();
    void dragFailed();

protected:
    QTableView *view() const { return m_view; }
    QWidget *displayFrame() const { return m_displayFrame; }
    QModelIndex pressedIndex() const { return m_pressedIndex; }

private slots:
    void procMouseEntered(QModelIndex index);

private:
    void procMousePressEvent(QMouseEvent *event);
    void procMouseMoveEvent(QMouseEvent *event);
    void procMouseReleaseEvent(QMouseEvent *event);

    QModelIndex m_pressedIndex;
    QPointer<QWidget> m_displayFrame;
    QTableView *m_view;
    QPoint m_pressPos;
};

} // namespace LS
