// The common demo content: avatars, gift pictures, the files of the demo drive with the
// demo deck's slide package, the chat word list and the recording of the past class.

#include "DemoContent.h"
#include "ServiceClientRoutes.h"
#include "ZontraTestControl.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPoint>
#include <QSaveFile>
#include <QThread>

#include <cmath>

namespace LS {
namespace Test {

namespace {

QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

QImage canvas(int width, int height, const QColor &fill)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QImage avatar(const DemoPerson &person, const QColor &colour)
{
    QImage image = canvas(200, 200, Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawEllipse(image.rect());
    p.setPen(Qt::white);
    p.setFont(font(96, true));
    p.drawText(image.rect(), Qt::AlignCenter, QString::fromUtf8(person.nickName).left(1));
    return image;
}

QImage gift(int number)
{
    static const char *const names[] = {"铅笔", "绘本", "拼图"};
    static const QColor colours[] = {QColor(0xF5, 0xA6, 0x23), QColor(0x4A, 0x90, 0xE2),
                                     QColor(0x7E, 0xD3, 0x21)};
    QImage image = canvas(240, 240, QColor(0xF8, 0xF8, 0xF8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colours[number - 1]);
    p.drawRoundedRect(QRectF(40, 24, 160, 140), 24, 24);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.setFont(font(36, true));
    p.drawText(QRect(0, 170, 240, 60), Qt::AlignCenter, QString::fromUtf8(names[number - 1]));
    return image;
}

// A document of a few pages with a title and lines of text on each.
QByteArray pdf(const QString &title, const QStringList &pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(96);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Veltro demo content"));
        QPainter p(&writer);
        for (int i = 0; i < pages.size(); ++i) {
            if (i > 0)
                writer.newPage();
            p.setFont(font(32, true));
            p.drawText(QRect(60, 60, 680, 60), Qt::AlignLeft, title);
            p.setFont(font(20));
            p.drawText(QRect(60, 160, 680, 800), Qt::AlignLeft | Qt::TextWordWrap, pages.at(i));
            p.setFont(font(14));
            p.drawText(QRect(60, 1040, 680, 30), Qt::AlignRight,
                       QStringLiteral("%1 / %2").arg(i + 1).arg(pages.size()));
        }
    }
    return bytes;
}

QImage welcome()
{
    QImage image = canvas(800, 450, QColor(0x33, 0x81, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::white);
    p.setFont(font(96, true));
    p.drawText(image.rect().adjusted(0, -60, 0, -60), Qt::AlignCenter, QStringLiteral("欢迎"));
    p.setFont(font(32));
    p.drawText(image.rect().adjusted(0, 120, 0, 120), Qt::AlignCenter,
               QStringLiteral("欢迎来到 Veltro 课堂"));
    return image;
}

// An office document is a zip; the client never looks inside, the service converts it.
bool writeSlideDeckFile(DemoContentWriter &out)
{
    const QString folder = QStringLiteral("drive/课件/.分数练习.pptx.parts");
    const bool written =
        out.write(folder + QStringLiteral("/[Content_Types].xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types xmlns=\"http://"
                  "schemas.openxmlformats.org/package/2006/content-types\"/>\n") &&
        out.write(folder + QStringLiteral("/ppt/presentation.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:presentation xmlns:p=\"http://"
                  "schemas.openxmlformats.org/presentationml/2006/main\"/>\n") &&
        out.zipFolder(folder, QStringLiteral("drive/课件/分数练习.pptx"));
    QDir(out.path(folder)).removeRecursively();
    return written;
}

QByteArray slidePage()
{
    return QByteArrayLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>分数练习</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n"
        "<body>\n<section class=\"slide\" id=\"slide-1\"><h1>分数练习</h1>"
        "<p>1/2 + 1/4 = ?</p></section>\n"
        "<section class=\"slide\" id=\"slide-2\"><h1>答案</h1><p>3/4</p></section>\n"
        "</body>\n</html>\n");
}

} // namespace

bool makeDemoPeople(DemoContentWriter &out)
{
    const std::pair<DemoPerson, QColor> people[] = {
        {kDemoTeacher, QColor(0x33, 0x81, 0xFF)},
        {kDemoStudent, QColor(0xF1, 0x49, 0x70)},
        {kDemoSupervisor, QColor(0x52, 0x52, 0x52)},
        {kDemoStudent2, QColor(0x7E, 0xD3, 0x21)},
    };
    for (const auto &person : people) {
        if (!out.writePng(QStringLiteral("avatars/%1.png").arg(person.first.uid),
                          avatar(person.first, person.second)))
            return false;
    }
    for (int number = 1; number <= 3; ++number) {
        if (!out.writePng(QStringLiteral("gifts/%1.png").arg(number), gift(number)))
            return false;
    }
    return true;
}

bool makeDemoDrive(DemoContentWriter &out)
{
    const QString publicFolder = QString::fromUtf8(kDemoPublicFolder);
    return out.write(QStringLiteral("drive/课件/第一课.pdf"),
                     pdf(QStringLiteral("第一课：分数的加减"),
                         {QStringLiteral("同分母分数相加，分母不变，分子相加。\n\n1/5 + 2/5 = 3/5"),
                          QStringLiteral("异分母分数相加，先通分，再相加。\n\n1/2 + 1/3 = 5/6"),
                          QStringLiteral("练习：\n\n1. 2/7 + 3/7 = ?\n2. 1/4 + 1/6 = ?")})) &&
           out.write(
               QStringLiteral("drive") + publicFolder + QStringLiteral("/课堂规范.pdf"),
               pdf(QStringLiteral("课堂规范"),
                   {QStringLiteral("1. 按时进入课堂。\n2. 发言前先举手。\n3. 文明聊天。")})) &&
           out.writePng(QStringLiteral("drive/欢迎.png"), welcome()) && writeSlideDeckFile(out) &&
           out.write(QStringLiteral("drive/课件/分数练习.pptx.h5/index.html"), slidePage()) &&
           out.write(QStringLiteral("drive/课件/分数练习.pptx.h5/style.css"),
                     "body { margin: 0; font-family: sans-serif; }\n"
                     ".slide { width: 100vw; height: 100vh; }\n");
}

bool makeDemoWordList(DemoContentWriter &out)
{
    // One word a line, "\n" line ends, none after the last.
    return out.write(QStringLiteral("client/SensityWords/sensi_words.txt"),
                     QStringLiteral("笨蛋\n傻瓜\n白痴\n滚开\nstupid\nidiot").toUtf8());
}

namespace {

// Recorded at this many times the speed of the class, then stretched back: the build does not
// wait a minute for it.
constexpr int kRecordingSpeedUp = 50;

// A room command as the client writes it.
std::string roomCommand(int type, const QByteArray &data)
{
    return std::string("{\"ver\":1,\"type\":") + std::to_string(type) +
           ",\"to_uid\":0,\"data\":" + data.toStdString() + "}";
}

std::string chatCommand(const DemoPerson &person, const QString &text)
{
    return roomCommand(1, "{\"uid\":" + QByteArray::number(person.uid) + ",\"msg\":\"" +
                              text.toUtf8() + "\"}");
}

// A whiteboard window: its description and its state (the z-order raises it).
std::string boardWindow(int id, int zorder, int flags, const QString &name)
{
    return roomCommand(
        4, "{\"bookmark\":[],\"cw_conv_url\":\"\",\"cw_flags\":" + QByteArray::number(flags) +
               ",\"cw_id\":" + QByteArray::number(id) + ",\"cw_name\":\"" + name.toUtf8() +
               "\",\"cw_netpath\":\"\",\"cw_ori_url\":\"\",\"cw_package_url\":\"\","
               "\"cw_type\":1,\"cw_zorder\":" +
               QByteArray::number(zorder) + ",\"uid\":" + QByteArray::number(kDemoTeacher.uid) +
               "}");
}

std::string boardState(int id, int zorder)
{
    return roomCommand(5, "{\"cw_cmd_type\":2,\"cw_id\":" + QByteArray::number(id) +
                              ",\"cw_zorder\":" + QByteArray::number(zorder) +
                              ",\"detail\":{\"pos\":0}}");
}

void putLittleEndian(std::string &bytes, size_t offset, quint64 value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes[offset + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

// One segment of a stroke as a graph write event: board, page, colour, stroke, the segment's
// ends in the standard 19200 x 10800 space, width.
std::string strokeSegment(int board, int colour, quint32 unit, QPoint from, QPoint to)
{
    std::string bytes(30, '\0');
    putLittleEndian(bytes, 0, 11, 1);
    putLittleEndian(bytes, 1, 2, 1);
    putLittleEndian(bytes, 2, quint16(board), 2);
    putLittleEndian(bytes, 4, 0x04, 1);
    putLittleEndian(bytes, 5, 0, 2);
    putLittleEndian(bytes, 7, quint64(colour), 1);
    putLittleEndian(bytes, 8, unit, 4);
    putLittleEndian(bytes, 12, quint32(from.x()), 4);
    putLittleEndian(bytes, 16, quint32(from.y()), 4);
    putLittleEndian(bytes, 20, quint32(to.x()), 4);
    putLittleEndian(bytes, 24, quint32(to.y()), 4);
    putLittleEndian(bytes, 28, 2, 1);
    return bytes;
}

// The class's own time, run faster than real time. Each wait ends at a moment fixed from the
// start, so a sleep that a busy machine stretches does not push everything after it later.
class ClassClock
{
public:
    ClassClock() { m_real.start(); }

    void wait(double seconds)
    {
        m_classMs += seconds * 1000;
        const qint64 left = qint64(m_classMs / kRecordingSpeedUp) - m_real.elapsed();
        if (left > 0)
            QThread::msleep(unsigned(left));
    }

private:
    QElapsedTimer m_real;
    double m_classMs = 0;
};

// Draws a stroke through the points, a segment every 50 ms of the class as a hand would.
void drawStroke(ClassClock &clock,
                Zontra::Test::Participant &writer,
                int board,
                int colour,
                quint32 unit,
                const QVector<QPoint> &points)
{
    for (int i = 1; i < points.size(); ++i) {
        writer.sendGraph(true, strokeSegment(board, colour, unit, points.at(i - 1), points.at(i)));
        clock.wait(0.05);
    }
}

// The points of a straight line, every `step` units.
QVector<QPoint> line(QPoint from, QPoint to, int steps)
{
    QVector<QPoint> points;
    for (int i = 0; i <= steps; ++i)
        points << from + (to - from) * i / steps;
    return points;
}

// An arc from `from` to `to` degrees (clockwise on screen, 0 at the right).
QVector<QPoint> arc(QPoint centre, int radius, int from, int to, int steps)
{
    QVector<QPoint> points;
    for (int i = 0; i <= steps; ++i) {
        const double angle = (from + double(to - from) * i / steps) * M_PI / 180;
        points << centre + QPoint(int(radius * std::cos(angle)), int(radius * std::sin(angle)));
    }
    return points;
}

// Stretches the times of a recording back to the speed of the class.
bool stretchRecording(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (int i = 1; i < lines.size(); ++i) {
        const int space = lines.at(i).indexOf(' ');
        if (space <= 0)
            continue;
        const qint64 ms = lines.at(i).left(space).toLongLong() * kRecordingSpeedUp;
        lines[i] = QByteArray::number(ms) + lines.at(i).mid(space);
    }
    QSaveFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(lines.join('\n')) >= 0 && out.commit();
}

} // namespace

// The past class (English: phonics) as the room service records it, about a minute long:
// people come and go, the teacher writes a word on the whiteboard, opens a second one for an
// exercise and goes back to the first, puts a student on stage and praises, everyone chats.
bool makeDemoRecording(DemoContentWriter &out)
{
    using Zontra::Test::Participant;
    const uint32_t room = kDemoPast.room;
    ClassClock clock;
    // Waits the given seconds of the class.
    const auto wait = [&clock](double seconds) { clock.wait(seconds); };
    const int mainBoard = 1;
    // A board the teacher opens takes the next id above the ten kept for the class's own.
    const int secondBoard = 11;
    const QString boardName = QStringLiteral("白板");
    {
        Participant teacher(room, kDemoTeacher.uid, Zontra::ROLE_TEACHER, kDemoTeacher.nickName);
        teacher.kvSet(0x01000000 + mainBoard, boardWindow(mainBoard, 1, 0x1, boardName));
        teacher.kvSet(mainBoard, boardState(mainBoard, 1));
        wait(2);
        Participant student(room, kDemoStudent.uid, Zontra::ROLE_STUDENT, kDemoStudent.nickName);
        wait(1);
        Participant student2(room, kDemoStudent2.uid, Zontra::ROLE_STUDENT, kDemoStudent2.nickName);
        wait(2);
        student.sendChat(0, chatCommand(kDemoStudent, QStringLiteral("老师好")));
        wait(2);
        teacher.sendChat(0, chatCommand(kDemoTeacher, QStringLiteral("同学们好，今天读 cat。")));
        wait(2);
        // "cat", and the "a" underlined.
        drawStroke(clock, teacher, mainBoard, 3, 1, arc({4500, 5400}, 1100, -40, -320, 40));
        wait(1);
        drawStroke(clock, teacher, mainBoard, 3, 2, arc({7400, 5400}, 1100, 0, -360, 48));
        drawStroke(clock, teacher, mainBoard, 3, 3, line({8500, 4300}, {8500, 6500}, 16));
        wait(1);
        drawStroke(clock, teacher, mainBoard, 3, 4, line({10800, 3200}, {10800, 6500}, 20));
        drawStroke(clock, teacher, mainBoard, 3, 5, line({9800, 4300}, {11800, 4300}, 14));
        wait(2);
        drawStroke(clock, teacher, mainBoard, 1, 6, line({6100, 7200}, {8800, 7200}, 18));
        wait(3);
        teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, kDemoStudent.uid,
                        Zontra::USER_STAGE | Zontra::USER_MIC);
        wait(3);
        student.sendChat(0, chatCommand(kDemoStudent, QStringLiteral("c-a-t, cat!")));
        wait(2);
        teacher.sendCtrl(0, roomCommand(7, "{\"uid\":10002}"));
        wait(3);
        teacher.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, kDemoStudent.uid, 0x73);
        wait(2);
        // A second whiteboard for an exercise.
        teacher.kvSet(0x01000000 + secondBoard,
                      boardWindow(secondBoard, 2, 0, QStringLiteral("练习")));
        teacher.kvSet(secondBoard, boardState(secondBoard, 2));
        teacher.kvSet(0x02000000, roomCommand(6, "{\"max_id\":11}"));
        wait(2);
        // "c _ t": the missing letter to fill in.
        drawStroke(clock, teacher, secondBoard, 4, 7, arc({5000, 5000}, 1000, -40, -320, 36));
        drawStroke(clock, teacher, secondBoard, 4, 8, line({7000, 6200}, {9000, 6200}, 14));
        drawStroke(clock, teacher, secondBoard, 4, 9, line({10600, 3000}, {10600, 6000}, 18));
        wait(4);
        student2.sendChat(0, chatCommand(kDemoStudent2, QStringLiteral("是 a！")));
        wait(4);
        drawStroke(clock, teacher, secondBoard, 1, 10, arc({8000, 5100}, 900, 0, -360, 36));
        wait(4);
        // Back to the first whiteboard.
        teacher.kvSet(mainBoard, boardState(mainBoard, 3));
        wait(3);
        teacher.sendChat(0, chatCommand(kDemoTeacher, QStringLiteral("下课，再见！")));
        wait(4);
        student2.leave();
        wait(4);
    }
    const QString path =
        out.path(QStringLiteral("replays/%1.rec").arg(QLatin1String(kDemoPast.id)));
    const bool saved = QDir().mkpath(out.path(QStringLiteral("replays"))) &&
                       Zontra::Test::saveRecording(room, path.toStdString()) &&
                       stretchRecording(path);
    Zontra::Test::resetRooms();
    return saved;
}

} // namespace Test
} // namespace LS
