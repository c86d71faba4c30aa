#pragma once

#include <QByteArray>

#include <memory>

namespace LS {

class BaseCmd;

// The JSON text of `cmd`: compact UTF-8, members of every object in ascending order of
// their names. Types and kinds without data of their own get an empty object. Never fails.
QByteArray ConvertSyncCmdToJson(const BaseCmd *cmd);

// A new record of the class that `text` names, or null when `text` is not a command.
// Missing or malformed members read as their defaults.
std::shared_ptr<BaseCmd> ConvertJsonToSyncCmd(const QByteArray &text);
// The same without logging what is cut to its bounds: for a look at a record that is read
// again, and logged then, when it is applied.
std::shared_ptr<BaseCmd> PeekJsonSyncCmd(const QByteArray &text);

// What a board makes of an object's first record under board-object key `key` and keeps
// (its window, kind and what the kind fixes: a picture's file): a later record of the object
// with the same identity stands for an earlier one in whole, with the earlier one's creator
// (BoardObjectRecordWithCreator), which the board takes from the object's first record only
// and so is no part of the identity. Empty for a record that names another object than its
// key's, one that is not an object's, and media, which act as each record comes. `creator`, if
// given, receives the record's creator.
QByteArray BoardObjectIdentity(quint32 key, const QByteArray &text, qint32 *creator = nullptr);
// A board object's record with another creator.
QByteArray BoardObjectRecordWithCreator(const QByteArray &text, qint32 creator);

// The same for a line that reads many records: a text object's record is read without being
// built (where it reads as plainly as its own writer writes it), and what was read serves
// both.
struct BoardObjectReading
{
    QByteArray identity;
    qint32 creator = 0;
    // Where the creator's number lies in the text, when so read; else the record as built.
    int creatorFrom = -1;
    int creatorTo = -1;
    std::shared_ptr<BaseCmd> record;
};
BoardObjectReading ReadBoardObjectRecord(quint32 key, const QByteArray &text);
QByteArray BoardObjectRecordWithCreator(const QByteArray &text,
                                        const BoardObjectReading &reading,
                                        qint32 creator);

} // namespace LS
