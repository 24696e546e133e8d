#pragma once

#include "system/platform/preference_store.h"
#include "system/providers/state_container.h"

#include <QPointer>
#include <QStringList>

#include <optional>

// The one preference store of the application, shared by the settings, the content cache, the
// market-products switch and the assistant's history.
using PreferenceStoreHolder = FutureHolder<PreferenceStorePtr>;
extern const ProviderDef<PreferenceStoreHolder> sharedPreferencesProvider;

// How a value of type T sits in the preference store. The kinds the store keeps (texts, text
// lists, booleans) are given here; a setting of another type gives its own specialisation.
template <class T> struct PreferenceForm;

template <> struct PreferenceForm<QString> {
    static std::optional<QString> read(const PreferenceStore& store, const QString& key) {
        return store.getString(key);
    }
    static QCoro::Task<bool> write(PreferenceStore& store, const QString& key, QString value) {
        return store.setString(key, std::move(value));
    }
};

template <> struct PreferenceForm<QStringList> {
    static std::optional<QStringList> read(const PreferenceStore& store, const QString& key) {
        return store.getStringList(key);
    }
    static QCoro::Task<bool> write(PreferenceStore& store, const QString& key, QStringList value) {
        return store.setStringList(key, std::move(value));
    }
};

template <> struct PreferenceForm<bool> {
    static std::optional<bool> read(const PreferenceStore& store, const QString& key) {
        return store.getBool(key);
    }
    static QCoro::Task<bool> write(PreferenceStore& store, const QString& key, bool value) {
        return store.setBool(key, value);
    }
};

// A setting kept under one key of the shared preference store (keys: preference_keys): built
// from the stored value, or the fallback when nothing readable is stored, and changed through
// save(). Its holders differ only in when a change shows:
//   Publish::thenWrite   shows at once, then hands the value to the store (not awaited);
//   Publish::withWrite   once the store is open, hands the value to it (not awaited) and shows
//                        it;
//   Publish::whenSaved   shows the value once it is saved; a failed write shows what the store
//                        keeps.
template <class T, class Form = PreferenceForm<T>> class PreferenceHolder : public AsyncHolder<T> {
public:
    enum class Publish { thenWrite, withWrite, whenSaved };

    const QString& key() const { return m_key; }
    const T& fallback() const { return m_fallback; }

protected:
    PreferenceHolder(QString key, T fallback)
        : m_key(std::move(key)), m_fallback(std::move(fallback)) {}

    QCoro::Task<T> build() override {
        QPointer<AsyncHolderBase> self(this);
        // Taken before the wait: a holder that goes away meanwhile takes its members with it.
        T fallback = m_fallback;
        const PreferenceStorePtr store =
            co_await this->container().get(sharedPreferencesProvider).future();
        if (!self) {
            co_return fallback;
        }
        co_return stored(*store);
    }

    // Stores the value and shows it as `publish` says; true when it was handed over (for
    // whenSaved: when it was saved).
    QCoro::Task<bool> save(T value, Publish publish) {
        QPointer<AsyncHolderBase> self(this);
        if (publish == Publish::thenWrite) {
            this->setValue(value);
        }
        const PreferenceStorePtr store =
            co_await this->container().get(sharedPreferencesProvider).future();
        if (!self) {
            co_return false;
        }
        if (publish != Publish::whenSaved) {
            Form::write(*store, m_key, value); // not awaited: the store keeps the order
            if (publish == Publish::withWrite) {
                this->setValue(std::move(value));
            }
            co_return true;
        }
        const bool saved = co_await Form::write(*store, m_key, value);
        if (!self) {
            co_return false;
        }
        // A failed write shows what the store keeps, so no unsaved choice is ever shown.
        this->setValue(saved ? std::move(value) : stored(*store));
        co_return saved;
    }

private:
    T stored(const PreferenceStore& store) const {
        return Form::read(store, m_key).value_or(m_fallback);
    }

    QString m_key;
    T m_fallback;
};
