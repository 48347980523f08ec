#pragma once

#include "platform/UniformType.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane::platform {

// Type questions over the shared MIME database. The design speaks in uniform type identifiers
// ("public.image", "com.adobe.pdf", …); one explicit table maps each identifier we use to the MIME
// types (and their subclasses) that stand for it here.
class TypeRegistry
{
public:
    // The data type declared for an extension (without its dot, any letter case). None for an empty
    // extension or one that names something that is not data (an application bundle's "app"); a
    // dynamic type for an extension the MIME database does not know.
    static std::optional<UniformType> dataTypeForExtension(const QString& extension);

    // Whether the extension names a declared (not dynamic) data type.
    static bool declaresDataType(const QString& extension);

    // Whether a type conforms to the type named by a uniform type identifier. Every type conforms
    // to "public.data" and "public.item"; a dynamic type to nothing else; an identifier missing
    // from the table to nothing.
    static bool conforms(const UniformType& type, const QString& identifier);

    // Whether the table knows the identifier.
    static bool knowsIdentifier(const QString& identifier);

    // The MIME types the table gives an identifier, most specific first (empty when unknown or
    // when the identifier stands for a whole class such as "public.image").
    static QStringList mimeTypesFor(const QString& identifier);

    // Convenience: the data type of a file name's extension conforms to the identifier.
    static bool fileNameConforms(const QString& fileName, const QString& identifier);
};

} // namespace quorvane::platform
