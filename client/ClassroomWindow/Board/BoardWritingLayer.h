#pragma once

#include "ClassroomWindow/Board/BoardLayer.h"
#include "ClassroomWindow/Board/IBoardMouseEventHandler.h"
#include "ClassroomWindow/Board/IBoardPenEventHandler.h"

#include <QHash>
#include <QPainterPath>
#include <QSet>

QT_BEGIN_NAMESPACE
class QTimer;
QT_END_NAMESPACE

namespace LS {

class BoardAbstractWritingUnit;
class BoardPlainWritingUnit;
class BoardSmoothWritingUnit;
class BoardWritingCanvas;
class BoardStandardObject;
class Recognizer;
struct BoardWritingData;
struct RecognizerResult;

// The freehand layer: turns the local pen-tool input into strokes, announces every new
// segment and every local erasure, draws the strokes of the others and removes the ones
// they erase, and asks the recogniser about a stroke when the pointer rests on it.
class BoardWritingLayer : public BoardLayer,
                          public IBoardPenEventHandler,
                          public IBoardMouseEventHandler
{
    Q_OBJECT
public:
    explicit BoardWritingLayer(BoardScene *scene);
    ~BoardWritingLayer() override;

    // The pen tool was chosen or left.
    void prepare();
    void unprepare();
    bool isPrepared() const { return m_prepared; }

    void fit() override;
    void setAllOperable(bool operable) override;
    void destroyRecognizer();

    // A segment of another participant's stroke, in scene coordinates.
    void addData(const BoardWritingData &data);
    // Erased here: removed and announced.
    void erase(unsigned long long uniqueId);
    // Erased by another participant; whether the stroke was here.
    bool removeUnit(unsigned long long uniqueId);
    // Erases the editable strokes under a 25-unit square at `position` (scene coordinates).
    void erase(const QPointF &position);
    // Draws ahead the pictures of the strokes a view is about to paint in `sceneArea`.
    void preparePictures(const QRectF &sceneArea, const QTransform &viewportTransform, qreal ratio);

    void handlePenEvent(const PenEvent *event) override;
    void handleMouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void handleMouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    BoardAbstractWritingUnit *getActiveUnit() const;
    // Empty without an active stroke.
    QPainterPath getActivePath() const;
    BoardAbstractWritingUnit *getUnit(unsigned long long uniqueId) const
    {
        return m_units.value(uniqueId);
    }
    int getUnitCount() const { return m_units.size(); }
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

    bool m_prepared = false;
    QSet<unsigned long long> m_erasedIds;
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
    QHash<unsigned long long, BoardAbstractWritingUnit *> m_units;
};

} // namespace LS
