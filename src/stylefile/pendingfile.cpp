/*
 * Hashes every FileKey field, as equality compares them, and gives the flush-failure text.
 */
#include "stylefile/pendingfile.h"

#include <QHash>

size_t qHash(const FileKey& key, size_t seed)
{
    return qHashMulti(seed, key.volume, key.file, key.name);
}

QString NotFlushedText()
{
    return QStringLiteral("the data could not be flushed to the disk");
}
