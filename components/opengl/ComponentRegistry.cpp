/*
 * Keeps one flat list of page and class pairs and answers each query by scanning it from the
 * front. Pages are not stored on their own: a page exists only while some entry names it, so it
 * vanishes when its last class is registered elsewhere.
 */
#include "ComponentRegistry.h"

#include <algorithm>

ComponentRegistry &ComponentRegistry::Instance()
{
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::RegisterComponents(const QString &page,
                                           const std::vector<ComponentClass> &classes)
{
    for (const ComponentClass &c : classes) {
        // Erasing before appending keeps class names unique, even within one call; a class
        // registered again moves to the end.
        Entries.erase(std::remove_if(Entries.begin(), Entries.end(),
                                     [&](const Entry &e) { return e.Class.ClassName == c.ClassName; }),
                      Entries.end());
        Entries.push_back({page, c});
    }
}

QStringList ComponentRegistry::Pages() const
{
    QStringList pages;
    for (const Entry &e : Entries) {
        if (!pages.contains(e.Page))
            pages.append(e.Page);
    }
    return pages;
}

QStringList ComponentRegistry::ClassesOn(const QString &page) const
{
    QStringList names;
    for (const Entry &e : Entries) {
        if (e.Page == page)
            names.append(e.Class.ClassName);
    }
    return names;
}

QString ComponentRegistry::PageOf(const QString &className) const
{
    for (const Entry &e : Entries) {
        if (e.Class.ClassName == className)
            return e.Page;
    }
    return QString();
}

QObject *ComponentRegistry::Create(const QString &className, QObject *owner) const
{
    for (const Entry &e : Entries) {
        // An entry with an empty factory is passed over, as calling an empty std::function would
        // throw.
        if (e.Class.ClassName == className && e.Class.Create)
            return e.Class.Create(owner);
    }
    return nullptr;
}
