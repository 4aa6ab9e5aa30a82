#pragma once
// Every text the program shows or writes for the user, by id, in Russian and in English
// (the table is Texts.cpp). A text comes in UTF-8, as every text inside the program: the
// Russian ones are the program's own texts character for character, the English ones are
// ASCII (only a language's own name is written in its script). Texts with a number in them
// hold its printf conversion (or Qt's %1, where the shell fills them in); a counted text
// has a form for each plural form of its language.
#include <cstddef>
#include <string>

#include "text/Language.h"

enum TextId : int {
    // The tray menu
    TXT_TRAY_SETTINGS,
    TXT_TRAY_CHECK,
    TXT_TRAY_JOURNAL,
    TXT_TRAY_ABOUT,
    TXT_TRAY_EXIT,

    // The tray's tooltip, the new-mail notification and the journal's line of new mail
    TXT_TIP_IDLE,
    TXT_TIP_NEW_MAIL,   // counted: the count of new messages
    TXT_NEW_MAIL,       // counted: the count of new messages
    TXT_NOTIFY_MORE,    // counted: the messages the notification does not name
    // No mailbox is set up yet: the tooltip and the notification that say so
    TXT_TIP_SET_UP,
    TXT_NOTIFY_SET_UP,

    // The error state's lines: what the last check, its forwarding or the password could not do
    TXT_ERROR_TLS,        // %s the POP3 server
    TXT_ERROR_NO_SERVER,  // %s the POP3 server
    TXT_ERROR_LOGIN,      // %s the POP3 server
    TXT_ERROR_CHECK,      // %s the POP3 server
    TXT_ERROR_FORWARD,    // %s the SMTP server
    TXT_ERROR_PASSWORD_LOCKED,
    TXT_ERROR_SIGN_IN,         // %s the server: it did not accept the OAuth2 sign-in
    TXT_ERROR_NO_TOKEN,        // %s the server: no access token could be had
    TXT_ERROR_SIGN_IN_AGAIN,   // %s the server: the program's own sign-in is to be made again
    TXT_ERROR_WANTS_OAUTH,     // %s the server: it takes no password

    // The browser's page at the end of a sign-in
    TXT_SIGN_IN_PAGE_TITLE,
    TXT_SIGN_IN_PAGE_DONE,
    TXT_SIGN_IN_PAGE_FAILED,   // %s why
    TXT_SIGN_IN_PAGE_FOREIGN,

    // The About window
    TXT_ABOUT_SOURCE,
    TXT_ABOUT_CLOSE,

    // Message boxes
    TXT_ALREADY_RUNNING,
    TXT_SOCKETS_FAILED,          // %d the error
    TXT_START_AT_LOGIN_FAILED,   // %s what failed
    TXT_JOURNAL_OPEN_FAILED,     // %s the path, %s the cause, %d the error number
    TXT_UNKNOWN_ERROR,
    TXT_ENTER_INTEGER,
    TXT_ENTER_POSITIVE_INTEGER,
    TXT_ENTER_INTEGER_RANGE,     // %u the least, %u the largest

    // The Linux program's notice when the desktop shows no tray
    TXT_NO_TRAY,

    // The service without a desktop: its lines on standard error, --check, --set-password
    TXT_SERVICE_STARTED,          // counted: %d the mailboxes watched
    TXT_SERVICE_RELOADED,         // counted: %d the mailboxes watched
    TXT_SERVICE_STOPPED,
    TXT_SERVICE_NO_MAILBOX,       // %s the profile's path
    TXT_SERVICE_NO_MAILBOX_HINT,
    TXT_SERVICE_ERROR_OVER,       // after a mailbox's name
    TXT_SERVICE_TRAY_REFUSED,
    TXT_CHECK_LOGGED_IN,          // counted: %s the mailbox, %d its messages
    TXT_CHECK_INCOMPLETE,         // %s the mailbox
    TXT_PASSWORD_PROMPT,          // %s the mailbox
    TXT_PASSWORD_PROMPT_SMTP,     // %s the SMTP server
    TXT_PASSWORD_STORED,          // %s the mailbox or the SMTP server
    TXT_PASSWORD_RELOAD_HINT,
    TXT_PASSWORD_EMPTY,
    TXT_PASSWORD_NOT_PROTECTED,
    TXT_PASSWORD_NOT_WRITTEN,     // %s the profile's path, %s why
    TXT_PASSWORD_NO_MAILBOX,      // %s the name asked for, %s the mailboxes there are
    TXT_PASSWORD_AMBIGUOUS,       // %s the name asked for, %s their sections

    // What the posix OS layer says of a file that does not open
    TXT_FILE_NOT_FOUND,
    TXT_FILE_NO_ACCESS,
    TXT_FILE_IS_FOLDER,
    TXT_FILE_PATH_NOT_FOLDER,
    TXT_FILE_READ_ONLY_DISK,
    TXT_FILE_DISK_FULL,
    TXT_FILE_QUOTA,
    TXT_FILE_BUSY,
    TXT_FILE_NAME_TOO_LONG,
    TXT_FILE_TOO_MANY_LINKS,
    TXT_FILE_TOO_MANY_OPEN,
    TXT_FILE_NO_WRITING,

    // The file-open dialog: its filters, and what the Qt shell's dialog refuses (%1 the path)
    TXT_FILTER_WAVE,
    TXT_FILTER_PROGRAMS,
    TXT_FILTER_ALL_FILES,
    TXT_FILE_PATH_MISSING,
    TXT_FILE_NAME_UNSTORABLE,

    // The journal viewer
    TXT_LOGVIEW_CAPTION,
    TXT_LOGVIEW_CLOSE,

    // The settings sheet and its pages
    TXT_SHEET_CAPTION,
    TXT_SHEET_SAVE,
    TXT_SHEET_CANCEL,
    TXT_LABEL_PORT,
    TXT_LABEL_PASSWORD,
    TXT_LABEL_ENCRYPTION,
    TXT_LABEL_FINGERPRINT,
    TXT_SECURITY_NONE,
    TXT_LABEL_SIGN_IN,
    TXT_SIGN_IN_WITH_PASSWORD,
    TXT_SIGN_IN_WITH_COMMAND,
    TXT_SIGN_IN_WITH_GOOGLE,
    TXT_SIGN_IN_WITH_MICROSOFT,
    TXT_SIGN_IN_WITH_PROVIDER,
    TXT_SIGN_IN_NOW,
    TXT_LABEL_TOKEN_COMMAND,
    TXT_LABEL_CLIENT_ID,
    TXT_LABEL_CLIENT_SECRET,
    TXT_LABEL_AUTH_URL,
    TXT_LABEL_TOKEN_URL,
    TXT_LABEL_SCOPES,
    TXT_SIGN_IN_DONE,         // %s the user
    TXT_SIGN_IN_FAILED,       // %s the user, %s why
    // "Проверка"
    TXT_CONNCFG_CAPTION,
    TXT_CONNCFG_SERVER,
    TXT_CONNCFG_USER,
    TXT_CONNCFG_INTERVAL,
    TXT_CONNCFG_UIDL,
    TXT_CONNCFG_PLAIN_PASSWORD,   // beside the encryption choice while it is none
    // "Пересылка"
    TXT_SENDCFG_CAPTION,
    TXT_SENDCFG_SERVER,
    TXT_SENDCFG_FORWARD,
    TXT_SENDCFG_PAGER,
    TXT_SENDCFG_SUBJECT,
    TXT_SENDCFG_USER,
    // "Дополнительно"
    TXT_ADDOPT_CAPTION,
    TXT_ADDOPT_SOUND,
    TXT_ADDOPT_SOUND_BROWSE,
    TXT_ADDOPT_CLICK_PROGRAM,
    TXT_ADDOPT_MAIL_PROGRAM,
    TXT_ADDOPT_PROGRAM_BROWSE,
    TXT_ADDOPT_JOURNAL,
    TXT_ADDOPT_JOURNAL_BROWSE,
    TXT_ADDOPT_NOTIFY,
    TXT_ADDOPT_NOTIFY_SENDERS,
    TXT_ADDOPT_START_AT_LOGIN,
    TXT_ADDOPT_LANGUAGE,
    TXT_LANGUAGE_AUTOMATIC,
    TXT_LANGUAGE_RUSSIAN,   // the language's own name, the same in every language
    TXT_LANGUAGE_ENGLISH,   // the language's own name, the same in every language
    TXT_ADDOPT_LANGUAGE_NEXT_START,
    // "Ящики", its list and the dialog of a mailbox
    TXT_MAILBOXES_CAPTION,
    TXT_MAILBOXES_ADD,
    TXT_MAILBOXES_CHANGE,
    TXT_MAILBOXES_REMOVE,
    TXT_MAILBOXES_COLUMN_NAME,
    TXT_MAILBOXES_COLUMN_SERVER,
    TXT_MAILBOXES_COLUMN_USER,
    TXT_MAILBOXES_COLUMN_CHECKED,
    TXT_YES,
    TXT_NO,
    TXT_MAILBOX_CAPTION,
    TXT_MAILBOX_NAME,
    TXT_MAILBOX_CHECKED,
    TXT_MAILBOX_FORWARDED,
    TXT_MAILBOX_NO_SERVER,  // OK with the server's edit empty
    TXT_MAILBOX_SOUND,
    TXT_MAILBOX_PROGRAM,
    TXT_MAILBOX_NOTIFY,
    TXT_AS_FOR_ALL_MAILBOXES,  // the first item of each of the three choices
    TXT_OWN_SOUND,
    TXT_NO_SOUND,
    TXT_OWN_PROGRAM,
    TXT_NO_PROGRAM,
    TXT_NOTIFY_ON,
    TXT_NOTIFY_OFF,
    // The servers of well-known providers, filled in on request
    TXT_FIND_SERVER,
    TXT_FIND_SERVER_CAPTION,
    TXT_FIND_SERVER_NO_ADDRESS,
    TXT_FIND_SERVER_UNKNOWN,   // %s the address's domain
    TXT_FIND_SERVER_NO_POP3,   // %s the provider
    // "Проверить соединение": the button, and the message box of what it found
    TXT_TRIAL_BUTTON,
    TXT_TRIAL_CAPTION,
    TXT_TRIAL_NO_SMTP_SERVER,
    TXT_TRIAL_MAILBOX_OK,      // counted: %s the server, %d the messages
    TXT_TRIAL_SMTP_OK,         // %s the server
    TXT_TRIAL_SMTP_OK_NO_LOGIN,  // %s the server
    TXT_TRIAL_ENCRYPTED,
    TXT_TRIAL_UNENCRYPTED_HERE,  // not encrypted, to this machine
    TXT_TRIAL_PLAIN_PASSWORD,
    TXT_TRIAL_NO_CONNECTION,   // %s the server, %d the port
    TXT_TRIAL_NO_LOGIN,        // %s the server
    TXT_TRIAL_WHY_RESOLVE,
    TXT_TRIAL_WHY_CONNECT,
    TXT_TRIAL_WHY_TIMED_OUT,
    TXT_TRIAL_WHY_TLS,
    TXT_TRIAL_WHY_LOGIN,
    TXT_TRIAL_WHY_INSECURE,
    TXT_TRIAL_WHY_PROTOCOL,
    TXT_TRIAL_WHY_CLOSED,
    TXT_TRIAL_WHY_REFUSED,
    TXT_TRIAL_WHY_SIGN_IN_REFUSED,
    TXT_TRIAL_WHY_NO_TOKEN,
    TXT_TRIAL_WHY_SIGN_IN_NEEDED,
    TXT_TRIAL_WHY_OAUTH_REQUIRED,
    TXT_TRIAL_DETAILS,         // %s the session's own text
    TXT_DIALOG_OK,
    TXT_DIALOG_CANCEL,

    // The journal: the check's headlines and the lines under them
    TXT_JOURNAL_POP_CONNECT,       // %s the server, %d the port
    TXT_JOURNAL_POP_LOGIN,         // %s the user
    TXT_JOURNAL_PLAIN_PASSWORD,    // %s the user, %s the server
    TXT_JOURNAL_PLAIN_PASSWORD_HINT,
    TXT_JOURNAL_TOP_FAILED,        // %d the message
    TXT_JOURNAL_SEEN_UNREADABLE,   // %s why
    TXT_JOURNAL_SEEN_TAKEN,
    TXT_JOURNAL_SEEN_UNWRITABLE,   // %s why
    TXT_JOURNAL_SEEN_WAITING,
    TXT_JOURNAL_SEEN_NO_PLACE,
    TXT_JOURNAL_UIDL_REFUSED,      // %s the server
    TXT_JOURNAL_UIDL_FAILED,       // %s the server
    TXT_JOURNAL_UIDL_FAULTY,       // %s the server
    TXT_JOURNAL_TOO_MANY_NEW,      // counted: %d the ids that look new, %d the limit
    TXT_JOURNAL_NEW_IDS,
    TXT_JOURNAL_SMTP_CONNECT,      // %s the server, %d the port
    TXT_JOURNAL_FORWARD_FAILED,    // %d the message
    TXT_JOURNAL_FORWARD_STOPPED,   // %d the message
    TXT_JOURNAL_POP_CLOSED,
    TXT_JOURNAL_RETRIEVALS_FAILED, // counted: %d the failed retrievals in a row
    TXT_JOURNAL_SIZE_NEGATIVE,     // %d the size
    TXT_JOURNAL_SIZE_TOO_LARGE,    // %d the size, %s the largest that can be forwarded
    TXT_JOURNAL_NO_MEMORY,         // %s the bytes
    TXT_JOURNAL_RETR_FAILED,       // %d the message
    TXT_JOURNAL_PAGER_SENT,        // %d the message, %s the address, %s the pager number
    TXT_JOURNAL_FORWARDED,         // %d the message, %s the address
    TXT_JOURNAL_EMPTIED,           // %s the journal's bound in bytes
    // Why a UIDL listing or the list of seen messages is faulty (the journal's second lines)
    TXT_UIDL_BAD_LINE,             // %s the line's number
    TXT_UIDL_NUMBER_TWICE,         // %s the message
    TXT_UIDL_SAME_ID,              // %s and %s the messages
    TXT_SEEN_NOT_A_LIST,
    TXT_SEEN_OTHER_MAILBOX,
    TXT_SEEN_CUT_SHORT,
    TXT_SEEN_LINE_DAMAGED,         // %s the line's number
    TXT_SEEN_LINE_REPEATS,         // %s the line's number

    TXT_COUNT  // the number of ids
};

// The text of id in the program's language; a counted text in its first form.
const std::string& Text(TextId id);
// The form of counted text id that the number n takes in the program's language (which
// the caller writes into it); a text that is not counted, as Text gives it.
const std::string& CountedText(TextId id, long long n);

// The same in a given language, for what shows both (tests, the settings' own names).
const std::string& TextIn(Language language, TextId id);
const std::string& CountedTextIn(Language language, TextId id, long long n);

// The table as written (UTF-8), for its tests: the rows, in any order. A text that is not
// counted has its first form only.
struct TextRow {
    TextId id;
    const char* russian[3];  // one, few, many
    const char* english[2];  // one, other
};
const TextRow* TextRows(std::size_t& count);
