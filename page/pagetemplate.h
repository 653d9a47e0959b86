#pragma once

#include <QString>

namespace PageTemplate {
// Replaces the first "<!--TEMPLATE:name PREFIX|SUFFIX-->" marker by PREFIX + value + SUFFIX.
void expand(QString &page, const QString &name, const QString &value);
} // namespace PageTemplate
