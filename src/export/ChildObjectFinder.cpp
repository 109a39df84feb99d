/*
 * Walks an object's children in their stored order and collects those whose class name is listed;
 * a null parent gives an empty list.
 */
#include "ChildObjectFinder.h"

#include <QMetaObject>
#include <QObject>

QList<QObject *> ChildObjectFinder::find(QObject *parent, const QStringList &classNames,
                                         bool recursive)
{
    QList<QObject *> result;
    if (!parent)
        return result;
    for (QObject *child : parent->children()) {
        if (classNames.isEmpty()) {
            result.append(child);
        } else {
            const QLatin1String className(child->metaObject()->className());
            for (const QString &name : classNames) {
                if (name == className) {
                    result.append(child);
                    // A name listed twice must not add the child twice.
                    break;
                }
            }
        }
        // Children that did not match are searched too, and each match comes before its own
        // descendants.
        if (recursive)
            result.append(find(child, classNames, true));
    }
    return result;
}
