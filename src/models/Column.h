#pragma once

#include <QString>

// One table column. `title` is the header as shown (translated when the list was built),
// `name` the untranslated source text that exporters and settings can rely on.
struct Column
{
    QString title;
    QString name;
};
