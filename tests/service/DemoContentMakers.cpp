// The common demo content: avatars, gift pictures, the files of the demo drive with the
// demo deck's slide package, the chat word list and the recording of the past class.

#include "DemoContent.h"
#include "ServiceClientRoutes.h"
#include "ZontraTestControl.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QThread>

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

// The past class as the room service records it: people come and go, the teacher puts a
// student on stage and praises, students chat.
bool makeDemoRecording(DemoContentWriter &out)
{
    using Zontra::Test::Participant;
    const uint32_t room = kDemoPast.room;
    const auto pause = [] { QThread::msleep(200); };
    const auto command = [](int type, const QByteArray &data) {
        return std::string("{\"ver\":1,\"type\":") + std::to_string(type) +
               ",\"to_uid\":0,\"data\":" + data.toStdString() + "}";
    };
    const QByteArray hello = QStringLiteral("老师好").toUtf8();
    {
        Participant teacher(room, kDemoTeacher.uid, Zontra::ROLE_TEACHER, kDemoTeacher.nickName);
        pause();
        Participant student(room, kDemoStudent.uid, Zontra::ROLE_STUDENT, kDemoStudent.nickName);
        Participant student2(room, kDemoStudent2.uid, Zontra::ROLE_STUDENT, kDemoStudent2.nickName);
        pause();
        student.sendChat(0, command(1, "{\"uid\":10002,\"msg\":\"" + hello + "\"}"));
        pause();
        teacher.stateOp(Zontra::STATE_OP_SET_USER_BITS, kDemoStudent.uid,
                        Zontra::USER_STAGE | Zontra::USER_MIC);
        pause();
        teacher.sendCtrl(0, command(7, "{\"uid\":10002}"));
        pause();
        teacher.stateOp(Zontra::STATE_OP_CLEAR_USER_BITS, kDemoStudent.uid, 0x73);
        pause();
        student2.leave();
        pause();
    }
    const bool saved =
        QDir().mkpath(out.path(QStringLiteral("replays"))) &&
        Zontra::Test::saveRecording(
            room, out.path(QStringLiteral("replays/%1.rec").arg(QLatin1String(kDemoPast.id)))
                      .toStdString());
    Zontra::Test::resetRooms();
    return saved;
}

} // namespace Test
} // namespace LS
