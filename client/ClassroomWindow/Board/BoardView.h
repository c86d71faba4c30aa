#pragma once

#include "ClassroomWindow/Board/BoardEventHandler.h"
#include "ClassroomWindow/Board/BoardGlobal.h"
#include "ClassroomWindow/Board/BoardOffset.h"

#include <QGraphicsView>

namespace LS {

class BoardScene;
class PenEvent;
struct GraphEvent;
struct GraphWritingWriteEvent;

// The widget that shows one board. It owns the board's scene and event handler, carries
// the board id under which the board is synchronised, and maps scene positions to the
// page-relative positions used on the wire. Subclasses decide how the board is paged.
class BoardView : public QGraphicsView
{
    Q_OBJECT
public:
    BoardView(bool mousePassThrough, const QColor &background, QWidget *parent);
    ~BoardView() override;

    // Views created afterwards draw through an OpenGL viewport.
    static void setOpenGLRendering(bool on);

    short getId() const { return m_id; }
    // Registers the board under its id; the id of the courseware that owns it.
    void setId(short id);
    BoardScene *getScene() const { return m_scene; }
    BoardEventHandler *getEventHandler() const { return m_eventHandler; }
    BoardAction getAction() const;
    void setAction(BoardAction action);

    void adjustSize(const QSize &size);
    QRect getViewportRect() const;
    QPoint getViewportOffset() const;
    QSize getViewportSize() const;
    int getHorizontalScrollBarPosition() const;
    int getVerticalScrollBarPosition() const;
    void setHorizontalScrollBarPosition(int position);
    void setVerticalScrollBarPosition(int position);
    void setScrollBarEnabled(bool enabled);

    int getPageCount() const { return m_pageCount; }
    double getPageRatio() const { return m_pageRatio; }
    // A ratio of (nearly) zero stands for 16:9.
    void setPageDetail(int count, double ratio);

    virtual void setAllOperable(bool operable);
    virtual void setPenOperable(bool operable);
    bool isAllOperable() const { return m_allOperable; }
    bool isPenOperable() const { return m_penOperable; }
    virtual bool isReady() const;
    // True while the view or its viewport is laid out for a new size, or the view is shown
    // again: a scroll move then follows the size, nobody scrolled. The viewport's own Resize
    // may come later than the view's, as when a window resized while hidden is shown again.
    bool isResizing() const { return m_resizing; }
    virtual QPointF convertOffsetToPosition(const BoardOffset &offset) const = 0;
    // Page -1 lets the view pick the page of the position.
    virtual BoardOffset convertPositionToOffset(const QPointF &position, int page) const = 0;

    void squeeze();
    void unsqueeze();
    // Inserts a picture (a local file is also put on the clipboard); the id under which
    // its upload is to be reported, 0 for an address, -1 without a scene.
    int addPicture(const QString &path);
    void updateLocalPicture(int notifierId, const QString &path);
    // Inserts an audio or video object in the middle of the view.
    void addMultimedia(BoardMultimedia kind, const QString &path, const QString &name);
    // Pen events in the view's pixels; the scroll position is added here.
    void handlePenEvent(const PenEvent *event);
    void handleBoardSyncEvent(BoardSyncType type, unsigned int key, const BoardSyncEvent *event);
    // A live graph event of `length` bytes, in the board's form; a segment's ink lies at
    // `place` among the others' (see BoardWritingData::place).
    void handleGraphEvent(const GraphEvent *event, int length, quint64 place = 0);
    // A held or recorded segment: drawn without the writer's marker.
    void handleWritingWriteEvent(const GraphWritingWriteEvent *event, quint64 place = 0);

signals:
    void ready();
    // After each layout of the view or its viewport for a new size and each show, still
    // resizing: a place kept elsewhere can be shown again at the new size.
    void laidOut();
    void yOffsetChanged(int offset);
    void snapshotToBeUploaded(int id, QString icon);

public slots:
    void activate();

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void tabletEvent(QTabletEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;

    // The conversions and the resize of a board of equal pages of the given height.
    static QPointF pagedOffsetToPosition(const BoardOffset &offset, int pageHeight);
    static BoardOffset pagedPositionToOffset(const QPointF &position, int page, int pageHeight);
    // Keeps the same share of the board in view when its pages change height.
    void resizePages(QResizeEvent *event, int pages, int &pageWidth, int &pageHeight);

private:
    void setCursorFromAction(BoardAction action);
    // Handles a Resize of the view or of its viewport through `handle`.
    template<typename Handle> bool layOut(Handle handle);

    short m_id = 0;
    int m_pageCount = 0;
    double m_pageRatio = 0.0;
    bool m_allOperable = true;
    bool m_penOperable = true;
    const bool m_mousePassThrough;
    // The colour of an opaque board, which its paint fills; invalid on a transparent board.
    QColor m_background;
    // What the paint under way repaints, in viewport pixels.
    QRegion m_exposed;
    bool m_resizing = false;
    BoardScene *m_scene = nullptr;
    BoardEventHandler *m_eventHandler = nullptr;

    static bool m_openGLRendering;
};

} // namespace LS
