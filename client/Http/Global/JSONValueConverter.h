/*
 * Fills C++ records from JSON through a table of typed field converters. Constructing a converter
 * for a record type runs that type's registration, which builds one entry per field, pairing a key
 * with a member pointer and a value converter. Conversion walks the table in registration order,
 * looks up each key and passes the value down. Nested records and arrays of records hold a
 * converter of their own, so a parsed tree is followed to its leaves without parsing text again.
 * The conversion itself is const and changes nothing but the target record.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <memory>
#include <type_traits>
#include <vector>

// Declarative JSON reading of response records. A record type R lists its fields
// in a static R::RegisterJSONConverter(JSONValueConverter<R>*); a converter then
// fills an R from a JSON text or from an already parsed value. Absent keys and
// JSON null leave a member as it was; the first rejected value ends the
// conversion with false, keeping the members converted before it.

namespace LS {

template<typename R> class JSONValueConverter;

namespace JsonConverterDetail {

template<typename T>
constexpr bool isBasic = std::is_same<T, int>::value || std::is_same<T, unsigned int>::value ||
                         std::is_same<T, qint64>::value || std::is_same<T, quint64>::value ||
                         std::is_same<T, bool>::value || std::is_same<T, double>::value ||
                         std::is_same<T, QString>::value;

// A key missing from a QVariantMap gives an invalid variant, while JSON null arrives as a valid
// variant of type Nullptr, so both forms have to be tested.
inline bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.userType() == QMetaType::Nullptr;
}

} // namespace JsonConverterDetail

// A converter returns false to reject a value. The output pointer may be null, in which case the
// converters here check the value and store nothing.
template<typename T> class ValueConverter
{
public:
    virtual ~ValueConverter() = default;
    virtual bool convert(const QVariant &value, T *out) const = 0;
};

template<typename T> class BasicValueConverter : public ValueConverter<T>
{
    static_assert(JsonConverterDetail::isBasic<T>, "not a basic JSON member type");

public:
    bool convert(const QVariant &value, T *out) const override
    {
        // canConvert compares types, not content: the JSON string "12" is accepted for an int
        // member and stored as 12, while a JSON object is rejected.
        if (!value.canConvert(qMetaTypeId<T>()))
            return false;
        if (out)
            *out = value.value<T>();
        return true;
    }
};

// The inner converter is a member, so building this one also builds R's whole table. A record type
// must therefore not register itself as a nested or repeated field, directly or through another
// type: construction would never end.
template<typename R> class NestedValueConverter : public ValueConverter<R>
{
public:
    bool convert(const QVariant &value, R *out) const override
    {
        return m_converter.Convert(value, out);
    }

private:
    JSONValueConverter<R> m_converter;
};

// Elements are appended and the vector is not cleared first: reading [1, 2] into a vector holding
// 9 gives 9, 1, 2. When an element is rejected, the ones before it stay in the vector.
template<typename T> class RepeatedValueConverter : public ValueConverter<QVector<T>>
{
    static_assert(std::is_same<T, int>::value || std::is_same<T, unsigned int>::value ||
                      std::is_same<T, QString>::value,
                  "not a repeated basic JSON member type");

public:
    bool convert(const QVariant &value, QVector<T> *out) const override
    {
        if (!value.canConvert<QVariantList>())
            return false;
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            T element{};
            if (!m_element.convert(item, &element))
                return false;
            if (out)
                out->append(element);
        }
        return true;
    }

private:
    BasicValueConverter<T> m_element;
};

template<typename R> class RepeatedMessageConverter : public ValueConverter<QVector<R>>
{
public:
    bool convert(const QVariant &value, QVector<R> *out) const override
    {
        if (!value.canConvert<QVariantList>())
            return false;
        const QVariantList items = value.toList();
        for (const QVariant &item : items) {
            // A fresh record per item, so a key absent from one item leaves that member at its
            // default and not at the value of the item before.
            R element{};
            if (!m_element.Convert(item, &element))
                return false;
            if (out)
                out->append(element);
        }
        return true;
    }

private:
    JSONValueConverter<R> m_element;
};

// Hides the member's type V, so that fields of different types fit in one list. The list deletes
// them through this base, which is why the destructor is virtual.
template<typename R> class FieldConverterBase
{
public:
    explicit FieldConverterBase(const QString &key) : m_key(key) {}
    virtual ~FieldConverterBase() = default;
    virtual bool convertField(const QVariant &value, R *record) const = 0;

    const QString &key() const { return m_key; }

private:
    QString m_key;
};

template<typename R, typename V> class FieldConverter : public FieldConverterBase<R>
{
public:
    FieldConverter(const QString &key, V R::*member, ValueConverter<V> *converter)
        : FieldConverterBase<R>(key), m_member(member), m_converter(converter)
    {
    }

    bool convertField(const QVariant &value, R *record) const override
    {
        // A null record becomes a null member pointer, because applying a member pointer to a null
        // record would be undefined. The value is still checked.
        return m_converter->convert(value, record ? &(record->*m_member) : nullptr);
    }

private:
    V R::*m_member;
    std::unique_ptr<ValueConverter<V>> m_converter;
};

template<typename R> class JSONValueConverter
{
public:
    // The table is filled from the constructor body, when m_fields already exists. Registration
    // must only add fields, as it receives a converter that is still being constructed.
    JSONValueConverter() { R::RegisterJSONConverter(this); }
    JSONValueConverter(const JSONValueConverter &) = delete;
    JSONValueConverter &operator=(const JSONValueConverter &) = delete;

    template<typename V> void registerField(const QString &key, V R::*member)
    {
        static_assert(JsonConverterDetail::isBasic<V>, "not a basic JSON member type");
        add(key, member, new BasicValueConverter<V>);
    }

    // A member read by a converter of the caller's own, which the table then owns.
    template<typename V>
    void registerField(const QString &key, V R::*member, ValueConverter<V> *converter)
    {
        add(key, member, converter);
    }

    template<typename N> void registerNestedField(const QString &key, N R::*member)
    {
        add(key, member, new NestedValueConverter<N>);
    }

    template<typename V> void registerRepeatedField(const QString &key, QVector<V> R::*member)
    {
        add(key, member, new RepeatedValueConverter<V>);
    }

    template<typename N> void registerRepeatedMessage(const QString &key, QVector<N> R::*member)
    {
        add(key, member, new RepeatedMessageConverter<N>);
    }

    // Text that does not parse, empty text included, gives a null document and false. A top-level
    // array does parse, but its object() is empty, so the record stays as it was and the result is
    // true.
    bool Convert(const QByteArray &json, R *record) const
    {
        const QJsonDocument document = QJsonDocument::fromJson(json);
        if (document.isNull())
            return false;
        const QJsonObject object = document.object();
        for (const auto &field : m_fields) {
            const QJsonValue value = object.value(field->key());
            if (value.isUndefined() || value.isNull())
                continue;
            // toVariant turns the whole subtree into maps and lists, the form that the nested and
            // repeated converters expect.
            if (!field->convertField(value.toVariant(), record))
                return false;
        }
        return true;
    }

    bool Convert(const QVariant &value, R *record) const
    {
        if (!value.canConvert<QVariantMap>())
            return false;
        const QVariantMap map = value.toMap();
        for (const auto &field : m_fields) {
            const QVariant member = map.value(field->key());
            if (JsonConverterDetail::isAbsent(member))
                continue;
            if (!field->convertField(member, record))
                return false;
        }
        return true;
    }

private:
    template<typename V> void add(const QString &key, V R::*member, ValueConverter<V> *converter)
    {
        // Takes ownership of the converter through the new field. Keys are not compared with
        // earlier ones, so a key registered for two members is read into both.
        m_fields.emplace_back(new FieldConverter<R, V>(key, member, converter));
    }

    std::vector<std::unique_ptr<FieldConverterBase<R>>> m_fields;
};

} // namespace LS
