#include "data/history/HistoryNameParts.h"

HistoryNameParts& HistoryNameParts::instance()
{
    static HistoryNameParts parts;
    return parts;
}
