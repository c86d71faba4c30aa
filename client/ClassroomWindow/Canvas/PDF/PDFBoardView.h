#pragma once

#include "ClassroomWindow/Board/BoardView.h"

namespace LS {

class PDFBook;
class PDFReader;

// The board of a PDF window: the document's pages as one tall sheet under the drawings.
// It is ready once it has been laid out while shown.
class PDFBoardView : public BoardView
{
    Q_OBJECT
public:
    PDFBoardView(PDFReader &reader, QWidget *parent);

    void refresh();
    int getPage() const;
    int getPageOffset() const;
    int getPageHeight() const;
    int getBookHeight() const;
    int getBookPosition() const { return getVerticalScrollBarPosition(); }
    void setBookPosition(int position) { setVerticalScrollBarPosition(position); }
    PDFBook *getBook() const { return m_book; }

    bool isReady() const override { return m_ready; }
    QPointF convertOffsetToPosition(const BoardOffset &offset) const override;
    BoardOffset convertPositionToOffset(const QPointF &position, int page) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void init();
    void markReady();

    PDFReader &m_reader;
    PDFBook *m_book = nullptr;
    bool m_ready = false;
};

} // namespace LS
