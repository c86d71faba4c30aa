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

// What a board makes of an object's first record under board-object key `key` and keeps
// (its window, kind, writer and what the kind fixes): a later record of the object with the
// same identity stands for an earlier one in whole. Empty for a record that names another
// object than its key's, one that is not an object's, and media, which act as each record
// comes.
QByteArray BoardObjectIdentity(quint32 key, const QByteArray &text);

} // namespace LS
