#pragma once

#include "Common/QmlWidget.h"

#include <QPoint>
#include <QVariant>

#include <optional>

namespace LS {

// The kind of a tool window; the course service names the tools by the same numbers.
enum GadgetsId {
    GadgetsTimer = 1,
    GadgetsRace = 2,
    GadgetsDice = 5,
};

// Where a tool window opens the first time it is shown.
enum GadgetsPosition {
    PositionCenter = 1,
    PositionTopLeft = 2,
};

// Common base of the classroom tool windows: a Qt Quick scene over the canvas. The window
// places, drags and shows itself and talks to its scene only by object, property, method
// and signal names; the scene plays the opening, closing and shaking animations.
class GadgetsView : public QmlWidget
{
    Q_OBJECT
public:
    GadgetsView(GadgetsId id, GadgetsPosition position, const QString &qmlFile, QWidget *parent);
    ~GadgetsView() override;

    // The scene opens (the widget becomes visible) or closes (the window then deletes itself).
    void show();
    void close();
    void shake();

    GadgetsId getId() const { return m_id; }
    bool isOwner() const;
    bool isObserver() const;
    void setOwner(bool owner);
    void setObserver(bool observer);

    // False when the press moved the window too far to count as a click.
    bool isValidClicking() const;

    // Moves a dragged window by the offset along each axis on which it stays inside its
    // parent.
    static void moveWithinParent(QWidget *window, int x, int y);

signals:
    void shown();
    void closed();

protected:
    // "RootObject" or an empty name is the scene's root; other objects are found by name.
    QObject *sceneObject(const QString &name) const;
    void invokeScene(const QString &object, const char *method, const QVariant &argument = {});
    QVariant sceneProperty(const QString &object, const char *name) const;
    void setSceneProperty(const QString &object, const char *name, const QVariant &value);
    // Connects a scene signal to a signal or slot of this window, both given by signature.
    bool connectScene(const QString &object, const char *signal, const char *member);

    void showEvent(QShowEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private slots:
    void onAboutToShow();
    void onAboutToClose();
    void onAboutToDestroy();
    void onDragging(int x, int y);
    void onDragBegun(int x, int y);
    void onDragFinished(int x, int y);

private:
    void initEvents();
    void placeAtFirstShow();
    void setHovered(bool hovered);

    bool m_firstShow = true;
    std::optional<QPoint> m_observerDragOffset;
    QPoint m_dragStartPos;
    QPoint m_dragEndPos;
    GadgetsId m_id;
    GadgetsPosition m_position;
};

} // namespace LS
