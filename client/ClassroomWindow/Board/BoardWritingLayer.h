#pragma once

#include "ClassroomWindow/Board/BoardInkCache.h"
#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"
#include "ClassroomWindow/Board/IBoardPenEventHandler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPainterPath>
#include <QRegion>
#include <QSet>
#include <QTimer>
#include <QVector>

#include <limits>
#include <map>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

class BoardAbstractWritingUnit;
class BoardPlainWritingUnit;
class BoardSmoothWritingUnit;
class BoardWritingCanvas;
class BoardWritingShelf;
class BoardStandardObject;
class Recognizer;
struct BoardWritingData;
struct RecognizerResult;

// A stroke's unique id as a hash key: writers' uids and stroke numbers lie close together,
// which the plain 64-bit hash folds onto few buckets.
struct StrokeKey
{
    quint64 id = 0;
    bool operator==(const StrokeKey &other) const { return id == other.id; }
};

inline uint qHash(const StrokeKey &key, uint seed = 0)
{
    // Multiplying by the golden ratio's fraction spreads close keys apart.
    return uint((key.id * Q_UINT64_C(0x9E3779B97F4A7C15)) >> 32) ^ seed;
}

// The freehand layer: turns the local pen-tool input into strokes, announces every new
// segment and every local erasure, draws the strokes of the others and removes the ones
// they erase, and asks the recogniser about a stroke when the pointer rests on it.
//
// A stroke being written is drawn on its own, from its picture; once it has been left alone
// for a while it is finished and joins the layer's ink (BoardInkCache), which the layer
// paints itself: a paint costs what the view shows, whatever the number of strokes. Strokes
// lie in the order their last segments came in the room's line, in the ink and among those
// drawn on their own, whatever order they are told and join the ink in, so a board rebuilt
// from the room's record looks as the live one does.
class BoardWritingLayer : public BoardLayer,
                          public IBoardPenEventHandler,
                          public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingLayer(BoardScene *scene);
    ~BoardWritingLayer() override;
    // Deletes a layer taken out of its scene, and its strokes first, a few milliseconds' worth
    // at each turn of the event loop; whatever is left when the application ends goes then.
    static void letGo(BoardWritingLayer *layer);

    // The pen tool was chosen or left.
    void prepare();
    void unprepare();
    bool isPrepared() const { return m_prepared; }

    void fit() override;
    void setAllOperable(bool operable) override;
    void destroyRecognizer();

    // A stroke is finished once it has been left alone this long.
    static const int kSettleMs = 500;

    // A segment of another participant's stroke, in scene coordinates; `recorded` when it
    // comes from the room's record or was held, not as it is written.
    void addData(const BoardWritingData &data, bool recorded = false);
    // Erased here: removed and announced.
    void erase(unsigned long long uniqueId);
    // Erased by another participant; whether the stroke was here.
    bool removeUnit(unsigned long long uniqueId);
    // Erases the editable strokes under a 25-unit square at `position` (scene coordinates).
    void erase(const QPointF &position);
    // A stroke's ink or width changed: it is drawn on its own again, until it is finished.
    void strokeChanged(BoardAbstractWritingUnit *stroke);
    // A stroke was shown, hidden, or marked for the eraser or no longer: the ink gives it up
    // while it is not shown as it is, and takes it back at its place among the strokes.
    void strokeShownAnew(BoardAbstractWritingUnit *stroke);
    // The strokes left alone long enough join the ink, for a few milliseconds at most.
    void settleStrokes();
    // Strokes of the room's record and held ones join the ink before a paint, which would
    // otherwise draw each on its own: a rebuild draws thousands.
    void settleRecordedStrokes();
    // The strokes whose order changed since the last paint take their places by it.
    void stackStrokes();
    // The scene is about to be asked what lies in `sceneArea`: strokes there answer its hit
    // tests until they have been left alone a while (see BoardWritingShelf).
    void lookAt(const QRectF &sceneArea);
    // A stroke was selected, or no longer.
    void strokeSelected(BoardAbstractWritingUnit *stroke, bool selected);
    // Strokes drawn on their own, not yet finished.
    int getWritingCount() const { return int(m_writing.size()); }
    const BoardInkCache &getInk() const { return m_ink; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // A view is about to paint `exposed` (viewport pixels), `painter` set to its viewport's
    // transform: the ink's tiles there that are not drawn go to the helpers now, before what
    // lies beneath the layer is painted.
    void drawAheadFor(QPainter *painter, const QRegion &exposed);

    void handlePenEvent(const PenEvent *event) override;
    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    BoardAbstractWritingUnit *getActiveUnit() const;
    // Empty without an active stroke.
    QPainterPath getActivePath() const;
    BoardAbstractWritingUnit *getUnit(unsigned long long uniqueId) const
    {
        return m_units.value({uniqueId});
    }
    int getUnitCount() const { return m_units.size(); }
    // The strokes, bottom first (by their ink order).
    QVector<BoardAbstractWritingUnit *> getUnits() const;
    BoardWritingCanvas *getCanvas() const { return m_canvas; }
    bool hasRecognizer() const { return m_recognizer != nullptr; }
    bool isRecognitionScheduled() const;
    // Replaces the stroke being drawn by the shape or sticker of a recogniser's answer
    // and erases the stroke; false (nothing changed) for an answer of no known kind.
    bool replaceActiveStroke(const RecognizerResult &result);

signals:
    void writed(const LS::BoardWritingData &data);
    void erased(qlonglong uniqueId);

public slots:
    void createCanvas();
    void createRecognizedObject();
    void buildSmoothWritingUnit(const QPainterPath &path);

private:
    void createRecognizer();
    void restartRecognition();
    void stopRecognition();
    // Takes the stroke off the layer; null when it was not here.
    BoardAbstractWritingUnit *takeUnit(unsigned long long uniqueId);
    // The stroke being drawn and its path so far; false without one.
    bool activeStroke(BoardAbstractWritingUnit *&unit, QPainterPath &path) const;
    void outputWritingImage();
    void startPenStroke(const QColor &color);
    void startMouseStroke(double width, const QColor &color);
    // Ends the mouse stroke on its last sample and goes on from there with a new one.
    void continueMouseStroke();
    // Announces a segment of the mouse stroke.
    void writeMouseSegment(const QPointF &first, const QPointF &second);
    // Takes the mouse stroke from its last sample to `end`, here and for the others.
    void endMouseStroke(const QPointF &end);
    BoardStandardObject *createObjectFor(const RecognizerResult &result,
                                         const BoardAbstractWritingUnit *unit,
                                         const QPainterPath &path);
    // Out of the ink, or out of the strokes being written.
    void unbake(BoardAbstractWritingUnit *stroke);
    void forgetWriting(BoardAbstractWritingUnit *stroke);
    bool isBakeable(const BoardAbstractWritingUnit *stroke) const;
    // The stroke's place in the ink at its change now (see BoardWritingData::place).
    quint64 inkOrderOf(const BoardAbstractWritingUnit *stroke);
    void setInkOrder(BoardAbstractWritingUnit *stroke, quint64 order);
    // Its z follows its order before the next paint.
    void unstack(BoardAbstractWritingUnit *stroke);
    // The stroke is no longer drawn on its own: its z catches up with its order at once.
    void leaveTop(BoardAbstractWritingUnit *stroke);
    void scheduleSettling();
    // The strokes due by `dueMs` join the ink.
    void settleDueBy(qint64 dueMs);

    // Puts a stroke that joined the ink on the top shelf, a new one when that is full.
    void shelve(BoardAbstractWritingUnit *stroke);
    // Puts a stroke drawn on its own on the shelf of such strokes, where they stand by their
    // ink order (its z).
    void standOnItsOwn(BoardAbstractWritingUnit *stroke);
    void unsettleShelfOf(BoardAbstractWritingUnit *stroke);
    // The open shelves whose strokes are all in the ink and unselected settle, unless the
    // scene was asked about their strokes a moment ago.
    void settleShelves();
    // Repaints the areas of the tiles the helpers drew.
    void repaintDrawn();
    void deleteSomeStrokes();
    static QSet<BoardWritingLayer *> &layersLetGo();

    bool m_prepared = false;
    // The strokes still to delete once the layer was let go.
    QList<QGraphicsItem *> m_leftToDelete;
    QSet<StrokeKey> m_erasedIds;
    QTimer *m_recognitionTimer = nullptr;
    Recognizer *m_recognizer = nullptr;
    BoardWritingCanvas *m_canvas = nullptr;
    BoardPlainWritingUnit *m_penStroke = nullptr;
    BoardSmoothWritingUnit *m_mouseStroke = nullptr;
    // The second point of the mouse stroke's latest segment, once one was sent.
    QPointF m_lastMouseSample;
    bool m_mouseStrokeSent = false;
    // Segments sent of the stroke being drawn.
    int m_sentSegments = 0;
    QHash<StrokeKey, BoardAbstractWritingUnit *> m_units;
    BoardWritingShelf *m_shelf = nullptr;
    BoardWritingShelf *m_ownShelf = nullptr;
    // Strokes put on the top shelf (some may have gone since).
    int m_shelved = 0;
    // Shelves that are not settled and may settle.
    QSet<BoardWritingShelf *> m_openShelves;
    QTimer m_shelfTimer;

    // Strokes drawn on their own, by the turn of their last change, with when each is due to
    // join the ink.
    struct Writing
    {
        BoardAbstractWritingUnit *stroke = nullptr;
        qint64 dueMs = 0;
    };
    std::map<quint64, Writing> m_writing;
    quint64 m_changes = 0;
    // Set while a recorded segment is drawn: its stroke is due at once.
    bool m_recorded = false;
    // The place of the segment being drawn (0: none known), and the highest ink order given.
    quint64 m_place = 0;
    quint64 m_topOrder = 0;
    // Of the strokes drawn on their own, the topmost, and those whose z is to follow their
    // order before the next paint (see setInkOrder).
    BoardAbstractWritingUnit *m_liveTop = nullptr;
    QSet<BoardAbstractWritingUnit *> m_unstacked;
    QElapsedTimer m_clock;
    QTimer m_settleTimer;
    // The areas (scene coordinates) of tiles the helpers drew, repainted at the next frame.
    QVector<QRectF> m_drawnAreas;
    QTimer m_drawnTimer;
    // When they were last repainted (m_clock).
    qint64 m_drawnRepaintMs = std::numeric_limits<qint64>::min() / 2;
    BoardInkCache m_ink;
};

} // namespace LS
