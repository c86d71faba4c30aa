#pragma once

#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardWritingData.h"

#include <QGraphicsScene>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace LS {

class BoardBoundingLayer;
class BoardIndicatorLayer;
class BoardLayer;
class BoardLayerObject;
class BoardMouseIndicator;
class BoardMultimediaLayer;
class BoardObjectLayer;
class BoardPenIndicator;
class BoardShapeObject;
class BoardStandardObject;
class BoardStickerObject;
class BoardView;
class BoardWritingIndicator;
class BoardWritingLayer;
class IBoardMouseEventHandler;
class IBoardUploadNotifier;
class PenEvent;
struct GraphWritingEraseEvent;
struct GraphWritingWriteEvent;

// The content of one board: five layers, the pointer and writer markers, and the
// routing of mouse, key and pen input by the current tool. Its parent is its view.
class BoardScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit BoardScene(QObject *parent);
    ~BoardScene() override;

    BoardView *getView() const;
    // A null rectangle stands for an empty board: it must not let the scene grow with
    // its items, as QGraphicsScene would.
    void setSceneRect(const QRectF &rect);
    void setSceneRect(qreal x, qreal y, qreal width, qreal height);
    BoardAction getAction() const { return m_action; }
    // True once the pointer has moved with the left button down on an item that moves the
    // selection or resizes it by a handle, until the next press: the selection is being
    // dragged.
    bool isDragging() const { return m_dragging; }
    BoardObjectLayer *getObjectLayer() const { return m_objectLayer; }
    BoardWritingLayer *getWritingLayer() const { return m_writingLayer; }
    BoardBoundingLayer *getBoundingLayer() const { return m_boundingLayer; }
    BoardIndicatorLayer *getIndicatorLayer() const { return m_indicatorLayer; }
    BoardMultimediaLayer *getMultimediaLayer() const { return m_multimediaLayer; }
    BoardPenIndicator *getPenIndicator() const { return m_penIndicator; }
    BoardMouseIndicator *getMouseIndicator() const { return m_mouseIndicator; }

    void setAction(BoardAction action);
    void setAllOperable(bool operable);
    void setPenOperable(bool operable);

    // Squeezable objects hold their heavy content only while they are in view.
    void squeeze();
    void unsqueeze();
    void addSqueezableObject(BoardLayerObject *object);

    // A picture from a local file or an "http" address, placed at the top-left of the
    // view. A local file is registered for its upload: the id to report it with comes
    // back (0 for an address, -1 when no picture could be made).
    int addPicture(const QString &path);
    // The upload registered under the id is done; the second report of an id does nothing.
    static void updateLocalPicture(int notifierId, const QString &path);
    // Whether an upload waits under the id.
    static bool isUploadPending(int notifierId);
    // An audio (kind 1) or video (kind 2) object of the local user, centred in the view.
    void addMultimedia(BoardMultimedia kind, const QString &path, const QString &name);

    // An object built from a record of the room.
    void addElement(BoardStandardObject *element);
    // Objects that the recogniser made: added, then announced as complete.
    void addShapeElement(BoardShapeObject *element);
    void addStickerElement(BoardStickerObject *element);
    // A removal made by another participant: silent.
    void removeElement(BoardStandardObject *element);

    // The pointer of a remote participant.
    void showPointer();
    void hidePointer();
    void movePointer(const QPointF &position);

    QRectF getSelectionBoundingRect() const;
    // Hit tests at a scene position.
    bool isStandardObject(const QPointF &position) const;
    bool isMultimediaObject(const QPointF &position) const;
    // Whether a press of the select tool at `position` meets something of the board rather
    // than the blank board: an object, its frame or tool bar, a medium, or anything the press
    // would select, strokes included.
    bool isObjectUnderSelect(const QPointF &position);
    IBoardMouseEventHandler *getCurrentMouseHandler() const;
    void handlePenEvent(const PenEvent *event);
    // A segment of another participant's stroke, its ink at `place` among the others' (see
    // BoardWritingData::place); live ones also move the writer's marker.
    void handleWritingWriteEvent(const GraphWritingWriteEvent *event,
                                 bool showIndicator,
                                 quint64 place = 0);
    void handleWritingEraseEvent(const GraphWritingEraseEvent *event, bool showIndicator);
    BoardWritingIndicator *getWritingIndicator(int userId) const
    {
        return m_writingIndicators.value(userId);
    }

signals:
    void elementAdded(LS::BoardStandardObject *element);
    void elementRemoved(LS::BoardStandardObject *element);
    void pointerShow();
    void pointerHide();
    void pointerMove(QPointF point);
    void writingErased(qlonglong uniqueId);
    void writingWrited(LS::BoardWritingData data);

public slots:
    void fit();
    void clean();
    void activate();
    // A video's snapshot file is to be uploaded; the sender is the video.
    void prepareUploadingSnapshot(QString icon);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void helpEvent(QGraphicsSceneHelpEvent *event) override;

private slots:
    void onViewportChanged();

private:
    QRectF viewportRect() const;
    // Whether an object holds content only while it is in view.
    bool tracksInView(const BoardLayerObject *object) const;
    void setCurrentMouseHandler(IBoardMouseEventHandler *handler);
    // A new object of the local user in the object layer with the next object id; false
    // (and nothing made) when no id is left.
    bool claimObjectId(BoardStandardObject *object);
    void pressWithTool(QGraphicsSceneMouseEvent *event);
    // The area of the view's pixel at a scene position, as a press hit-tests it.
    static QRectF pixelAt(const QPointF &position);
    // The strokes in `area` answer the scene's hit tests from now on.
    void lookAt(const QRectF &area);
    bool grabberMovesSelection() const;
    static int registerUploadNotifier(BoardStandardObject *object);
    static void dropUploadNotifier(int notifierId);
    // The pointer goes to the room at most once a frame, its latest position last.
    void movePointerAtFrame(const QPointF &position);
    void sendPendingPointer();

    BoardAction m_action = BoardActionNone;
    QTimer m_pointerFrame;
    QPointF m_pendingPointer;
    bool m_pointerPending = false;
    bool m_dragging = false;
    BoardPenIndicator *m_penIndicator = nullptr;
    BoardMouseIndicator *m_mouseIndicator = nullptr;
    IBoardMouseEventHandler *m_currentMouseHandler = nullptr;
    // Tells whether the current handler still exists: a shape being drawn may be removed
    // by another participant in the middle of the drag.
    QPointer<QObject> m_currentMouseHandlerGuard;
    QHash<int, BoardWritingIndicator *> m_writingIndicators;
    BoardObjectLayer *m_objectLayer = nullptr;
    BoardWritingLayer *m_writingLayer = nullptr;
    BoardBoundingLayer *m_boundingLayer = nullptr;
    BoardIndicatorLayer *m_indicatorLayer = nullptr;
    BoardMultimediaLayer *m_multimediaLayer = nullptr;
    QList<BoardLayer *> m_allLayers;
    QList<BoardLayer *> m_scaledLayers;
    // Keyed by address; the guard tells whether the object still exists.
    QHash<BoardLayerObject *, QPointer<BoardLayerObject>> m_inViewObjects;

    // Objects whose local file is being uploaded, for all scenes. Guarded: an object
    // removed by any path can no longer be reached through its id.
    struct PendingUpload
    {
        QPointer<BoardStandardObject> object;
        IBoardUploadNotifier *notifier = nullptr;
    };
    static QHash<int, PendingUpload> m_pendingUploadNotifierObjectHash;
    static int m_pendingUploadNotifierIdSeed;
};

} // namespace LS
