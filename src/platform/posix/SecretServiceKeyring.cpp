#include <libsecret/secret.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/posix/Keyring.h"

namespace platform {

namespace {

const SecretSchema KEY_SCHEMA = {
    "com.ferrowind.ProfileKey",
    SECRET_SCHEMA_NONE,
    {
        {"company", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"application", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
    },
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

// Without a session bus GLib would try to start one for the X display; we only look for
// the bus that the desktop session already runs.
bool SessionBusIsThere()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

class SecretServiceKeyring final : public Keyring {
public:
    SecretServiceKeyring(std::string company, std::string application)
        : m_company(std::move(company)), m_application(std::move(application))
    {
    }

    KeyringLookup Lookup() override
    {
        KeyringLookup result;
        SecretService* service = Connect();
        if (!service)
            return result;
        GHashTable* attributes = Attributes();
        GError* error = nullptr;
        GList* items = secret_service_search_sync(service, &KEY_SCHEMA, attributes,
                                                  static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                                  nullptr, &error);
        if (error) {
            g_error_free(error);
        } else {
            result.status = items ? KeyringLookup::Status::Locked : KeyringLookup::Status::Absent;
            for (GList* item = items; item; item = item->next) {
                SecretItem* secretItem = static_cast<SecretItem*>(item->data);
                SecretValue* value = secret_item_get_locked(secretItem) ? nullptr : secret_item_get_secret(secretItem);
                const gchar* text = value ? secret_value_get_text(value) : nullptr;
                if (text) {
                    result.status = KeyringLookup::Status::Found;
                    result.secret = text;
                }
                if (value)
                    secret_value_unref(value);
                if (text)
                    break;
            }
        }
        g_list_free_full(items, g_object_unref);
        g_hash_table_unref(attributes);
        g_object_unref(service);
        return result;
    }

    bool Store(const std::string& secret) override
    {
        SecretService* service = Connect();
        if (!service)
            return false;
        // Only into a default collection that is there and open: creating or unlocking one
        // would put up the desktop's password prompt and hold the program until it is
        // answered. Without it the key goes to the key file.
        if (!DefaultCollectionIsOpen(service)) {
            g_object_unref(service);
            return false;
        }
        GHashTable* attributes = Attributes();
        SecretValue* value = secret_value_new(secret.c_str(), static_cast<gssize>(secret.size()), "text/plain");
        const std::string label = m_company + " " + m_application + " password key";
        GError* error = nullptr;
        const gboolean stored = secret_service_store_sync(service, &KEY_SCHEMA, attributes, SECRET_COLLECTION_DEFAULT,
                                                          label.c_str(), value, nullptr, &error);
        if (error)
            g_error_free(error);
        secret_value_unref(value);
        g_hash_table_unref(attributes);
        g_object_unref(service);
        return stored && !error;
    }

private:
    static bool DefaultCollectionIsOpen(SecretService* service)
    {
        GError* error = nullptr;
        SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                        SECRET_COLLECTION_NONE, nullptr, &error);
        if (error)
            g_error_free(error);
        if (!collection)
            return false;
        const bool open = !secret_collection_get_locked(collection);
        g_object_unref(collection);
        return open;
    }

    SecretService* Connect()
    {
        if (!SessionBusIsThere())
            return nullptr;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error)
            g_error_free(error);
        return service;
    }

    GHashTable* Attributes() const
    {
        return secret_attributes_build(&KEY_SCHEMA, "company", m_company.c_str(), "application",
                                       m_application.c_str(), nullptr);
    }

    std::string m_company;
    std::string m_application;
};

}  // namespace

std::unique_ptr<Keyring> OpenSecretServiceKeyring(const std::string& company, const std::string& application)
{
    return std::make_unique<SecretServiceKeyring>(company, application);
}

}  // namespace platform
