// The program's texts, in UTF-8. Russian: the texts the program was made with, character
// for character (the journal's and the file filters' among them are English). English:
// ASCII, short enough for the controls they sit in.
#include "text/Texts.h"

#include <array>
#include <vector>

namespace {

// A row is an id, up to three Russian forms (one, few, many) and up to two English ones (one,
// other). Forms not written stay null, and AllForms fills them from the first. Rows are filed by
// id, so their order here is free; of two rows with one id the later would win. Both languages of
// a row use the same placeholders in the same order, so that one set of arguments fits either, and
// a counted text must keep them equal in all its forms as well. Texts with a count write out all
// three Russian and both English forms.
const TextRow kRows[] = {
    // The tray menu
    {TXT_TRAY_SETTINGS, {"Настройки"}, {"Settings"}},
    {TXT_TRAY_CHECK, {"Проверить почту"}, {"Check mail"}},
    {TXT_TRAY_JOURNAL, {"Смотреть журнал"}, {"View log"}},
    {TXT_TRAY_ABOUT, {"О программе"}, {"About"}},
    {TXT_TRAY_EXIT, {"Выход"}, {"Exit"}},

    // Tooltip, notification, journal
    {TXT_TIP_IDLE, {"Проверка почты (Писем нет) "}, {"No new mail"}},
    {TXT_TIP_NEW_MAIL,
     {"Получена новая почта (%d)  ", "Получена новая почта (%d)  ", "Получена новая почта (%d)  "},
     {"%d new message", "%d new messages"}},
    {TXT_NEW_MAIL,
     {"Получена новая почта (%d)", "Получена новая почта (%d)", "Получена новая почта (%d)"},
     {"%d new message", "%d new messages"}},
    {TXT_NOTIFY_MORE, {"и ещё %d", "и ещё %d", "и ещё %d"}, {"and %d more", "and %d more"}},
    {TXT_TIP_SET_UP, {"Quillbox: настройте почтовый ящик (щёлкните по значку)"},
     {"Quillbox: set up a mailbox (click the icon)"}},
    {TXT_NOTIFY_SET_UP,
     {"Почтовый ящик ещё не настроен. Щёлкните здесь или по значку Quillbox, чтобы указать сервер, имя "
      "пользователя и пароль."},
     {"No mailbox is set up yet. Click here or the Quillbox icon to enter its server, user name and password."}},

    // The error state
    {TXT_ERROR_TLS, {"Не удалось защитить связь с сервером %s"}, {"No secure connection to %s"}},
    {TXT_ERROR_NO_SERVER, {"Нет связи с сервером %s"}, {"Cannot reach server %s"}},
    {TXT_ERROR_LOGIN, {"Сервер %s не принял имя или пароль"}, {"Server %s refused the user name or password"}},
    {TXT_ERROR_CHECK, {"Не удалось проверить почту на сервере %s (см. журнал)"},
     {"Could not check mail on %s (see the log)"}},
    {TXT_ERROR_FORWARD, {"Не удалось переслать почту через %s"}, {"Could not forward mail through %s"}},
    {TXT_ERROR_PASSWORD_LOCKED, {"Пароль не удаётся прочитать: хранилище ключей закрыто или ключ утерян"},
     {"The password cannot be read: the keyring is locked or the key is lost"}},
    {TXT_ERROR_SIGN_IN, {"Сервер %s не принял вход OAuth2"}, {"Server %s did not accept the sign-in"}},
    {TXT_ERROR_NO_TOKEN, {"Нет ключа доступа OAuth2 для сервера %s (см. журнал)"},
     {"No OAuth2 access token for %s (see the log)"}},
    {TXT_ERROR_SIGN_IN_AGAIN, {"Войдите снова для сервера %s: «Настройки», «Войти…»"},
     {"Sign in again for %s: Settings, Sign in..."}},
    {TXT_ERROR_WANTS_OAUTH, {"Сервер %s не принимает пароль: выберите вход OAuth2 в настройках"},
     {"Server %s takes no password: choose an OAuth2 sign-in in Settings"}},

    // The browser's page at the end of a sign-in
    {TXT_SIGN_IN_PAGE_TITLE, {"Quillbox: вход"}, {"Quillbox sign-in"}},
    {TXT_SIGN_IN_PAGE_DONE, {"Вход выполнен. Это окно можно закрыть."}, {"You are signed in. You may close this window."}},
    {TXT_SIGN_IN_PAGE_FAILED, {"Вход не удался: %s"}, {"The sign-in failed: %s"}},
    {TXT_SIGN_IN_PAGE_FOREIGN, {"Этот ответ не относится ко входу, начатому в Quillbox, и не принят."},
     {"This answer belongs to no sign-in Quillbox started; it was not taken."}},

    // The About window
    {TXT_ABOUT_SOURCE, {"Получить исходный код"}, {"Get the source code"}},
    {TXT_ABOUT_CLOSE, {"Закрыть"}, {"Close"}},

    // Message boxes
    {TXT_ALREADY_RUNNING, {"Quillbox уже запущен."}, {"Quillbox is already running."}},
    {TXT_SOCKETS_FAILED, {"WSAStartup failed with error %d"}, {"The network could not be started (error %d)"}},
    {TXT_START_AT_LOGIN_FAILED, {"Не удалось изменить запуск при входе в систему:\n%s"},
     {"Could not change the start at login:\n%s"}},
    {TXT_JOURNAL_OPEN_FAILED, {"Не удалось открыть файл журнала \"%s\": %s (ошибка %d)."},
     {"Could not open the log file \"%s\": %s (error %d)."}},
    {TXT_UNKNOWN_ERROR, {"неизвестная ошибка"}, {"unknown error"}},
    {TXT_ENTER_INTEGER, {"Введите целое число."}, {"Enter a whole number."}},
    {TXT_ENTER_POSITIVE_INTEGER, {"Введите положительное целое число."}, {"Enter a positive whole number."}},
    {TXT_ENTER_INTEGER_RANGE, {"Введите целое число от %u до %u."}, {"Enter a whole number from %u to %u."}},

    // No tray
    {TXT_NO_TRAY,
     {"На рабочем столе нет области уведомлений (трея), и значку Quillbox негде показаться. Quillbox работает "
      "и покажет значок, как только она появится; его настройки открывает повторный запуск Quillbox. В GNOME "
      "область уведомлений даёт расширение AppIndicator (пакет gnome-shell-extension-appindicator)."},
     {"The desktop has no tray to show the Quillbox icon in. Quillbox keeps running and shows its icon as soon "
      "as a tray appears; starting Quillbox again opens its settings. On GNOME, the AppIndicator extension "
      "(package gnome-shell-extension-appindicator) adds a tray."}},

    // The service without a desktop
    {TXT_SERVICE_STARTED,
     {"Quillbox работает как служба и следит за %d почтовым ящиком",
      "Quillbox работает как служба и следит за %d почтовыми ящиками",
      "Quillbox работает как служба и следит за %d почтовыми ящиками"},
     {"Quillbox runs as a service, watching %d mailbox", "Quillbox runs as a service, watching %d mailboxes"}},
    {TXT_SERVICE_RELOADED,
     {"Профиль прочитан заново, Quillbox следит за %d почтовым ящиком",
      "Профиль прочитан заново, Quillbox следит за %d почтовыми ящиками",
      "Профиль прочитан заново, Quillbox следит за %d почтовыми ящиками"},
     {"The profile was read again, watching %d mailbox", "The profile was read again, watching %d mailboxes"}},
    {TXT_SERVICE_STOPPED, {"Quillbox остановлен"}, {"Quillbox stopped"}},
    {TXT_SERVICE_NO_MAILBOX, {"В профиле %s не настроено ни одного почтового ящика"},
     {"No mailbox is set up in the profile %s"}},
    {TXT_SERVICE_NO_MAILBOX_HINT,
     {"Настройте ящик в окне настроек Quillbox или впишите его в профиль вручную (man quillbox)"},
     {"Set one up in the settings of Quillbox, or write it into the profile by hand (man quillbox)"}},
    {TXT_SERVICE_ERROR_OVER, {"проверка снова проходит без ошибок"}, {"checked without an error again"}},
    {TXT_SERVICE_TRAY_REFUSED,
     {"Программа Quillbox в трее запущена, пока работает служба, и завершилась: почту пользователя проверяет один "
      "Quillbox (после systemctl --user stop quillbox она запустится)"},
     {"The tray program of Quillbox was started while the service runs, and ended: one Quillbox checks a user's mail "
      "(after systemctl --user stop quillbox it starts)"}},
    {TXT_CHECK_LOGGED_IN,
     {"%s: вход выполнен, в ящике %d письмо", "%s: вход выполнен, в ящике %d письма",
      "%s: вход выполнен, в ящике %d писем"},
     {"%s: logged in, %d message", "%s: logged in, %d messages"}},
    {TXT_CHECK_INCOMPLETE, {"%s: не проверен: не задано имя пользователя или пароль (пароль задаёт quillbox --set-password)"},
     {"%s: not checked: no user name or no password (quillbox --set-password sets one)"}},
    {TXT_PASSWORD_PROMPT, {"Пароль для %s: "}, {"Password for %s: "}},
    {TXT_PASSWORD_PROMPT_SMTP, {"Пароль SMTP для %s: "}, {"SMTP password for %s: "}},
    {TXT_PASSWORD_STORED, {"Пароль для %s сохранён в защищённом виде"}, {"The password for %s is stored protected"}},
    {TXT_PASSWORD_RELOAD_HINT,
     {"Запущенная служба возьмёт его после systemctl --user reload quillbox (сигнал SIGHUP)"},
     {"A running service takes it after systemctl --user reload quillbox (the signal SIGHUP)"}},
    {TXT_PASSWORD_EMPTY, {"Пароль пуст: ничего не сохранено"}, {"The password is empty: nothing was stored"}},
    {TXT_PASSWORD_NOT_PROTECTED,
     {"Пароль не сохранён: защитить его сейчас нечем (хранилище ключей закрыто или файл ключа не создаётся)"},
     {"The password was not stored: nothing can protect it now (the keyring is locked or the key file cannot be made)"}},
    {TXT_PASSWORD_NOT_WRITTEN, {"Не удалось записать профиль %s: %s"}, {"The profile %s could not be written: %s"}},
    {TXT_PASSWORD_NO_MAILBOX, {"В профиле нет почтового ящика «%s»; в нём есть: %s"},
     {"The profile has no mailbox %s; it has: %s"}},
    {TXT_PASSWORD_AMBIGUOUS, {"Почтовых ящиков «%s» несколько: укажите раздел профиля (%s)"},
     {"Several mailboxes are called %s: name one by its section of the profile (%s)"}},

    // File errors (posix)
    {TXT_FILE_NOT_FOUND, {"файл или папка не найдены"}, {"no such file or folder"}},
    {TXT_FILE_NO_ACCESS, {"нет доступа"}, {"access denied"}},
    {TXT_FILE_IS_FOLDER, {"это папка, а не файл"}, {"it is a folder, not a file"}},
    {TXT_FILE_PATH_NOT_FOLDER, {"часть пути не является папкой"}, {"a part of the path is not a folder"}},
    {TXT_FILE_READ_ONLY_DISK, {"диск открыт только для чтения"}, {"the disk is read-only"}},
    {TXT_FILE_DISK_FULL, {"на диске нет места"}, {"the disk is full"}},
    {TXT_FILE_QUOTA, {"исчерпана дисковая квота"}, {"the disk quota is used up"}},
    {TXT_FILE_BUSY, {"файл занят другой программой"}, {"another program is using the file"}},
    {TXT_FILE_NAME_TOO_LONG, {"слишком длинное имя файла"}, {"the file name is too long"}},
    {TXT_FILE_TOO_MANY_LINKS, {"слишком много символических ссылок в пути"}, {"too many symbolic links in the path"}},
    {TXT_FILE_TOO_MANY_OPEN, {"открыто слишком много файлов"}, {"too many open files"}},
    {TXT_FILE_NO_WRITING, {"файл не принимает запись"}, {"the file cannot be written to"}},

    // The file-open dialog
    {TXT_FILTER_WAVE, {"Wave Sound(*.wav)|*.wav||"}, {"Wave sound (*.wav)|*.wav||"}},
    {TXT_FILTER_PROGRAMS, {"Application|*.exe||"}, {"Programs|*.exe||"}},
    {TXT_FILTER_ALL_FILES, {"All files|*.*||"}, {"All files|*.*||"}},
    {TXT_FILE_PATH_MISSING, {"Путь не существует:\n%1\nПроверьте правильность пути."},
     {"The path does not exist:\n%1\nCheck the path."}},
    {TXT_FILE_NAME_UNSTORABLE, {"Имя файла содержит знаки, которые программа не может сохранить:\n%1\nВыберите другой файл."},
     {"The file name has characters the program cannot keep:\n%1\nChoose another file."}},

    // The journal viewer
    {TXT_LOGVIEW_CAPTION, {"Журнал"}, {"Log"}},
    {TXT_LOGVIEW_CLOSE, {"&Закрыть"}, {"&Close"}},

    // The settings sheet
    {TXT_SHEET_CAPTION, {"Настройки"}, {"Settings"}},
    {TXT_SHEET_SAVE, {"Сохранить"}, {"Save"}},
    {TXT_SHEET_CANCEL, {"Отмена"}, {"Cancel"}},
    {TXT_LABEL_PORT, {"Порт"}, {"Port"}},
    {TXT_LABEL_PASSWORD, {"Пароль"}, {"Password"}},
    {TXT_LABEL_ENCRYPTION, {"Шифрование:"}, {"Encryption:"}},
    {TXT_LABEL_FINGERPRINT, {"Отпечаток:"}, {"Fingerprint:"}},
    {TXT_SECURITY_NONE, {"Нет"}, {"None"}},
    {TXT_LABEL_SIGN_IN, {"Вход:"}, {"Sign-in:"}},
    {TXT_SIGN_IN_WITH_PASSWORD, {"Пароль"}, {"Password"}},
    {TXT_SIGN_IN_WITH_COMMAND, {"OAuth2: команда"}, {"OAuth2: token command"}},
    {TXT_SIGN_IN_WITH_GOOGLE, {"OAuth2: Google"}, {"OAuth2: Google"}},
    {TXT_SIGN_IN_WITH_MICROSOFT, {"OAuth2: Microsoft 365"}, {"OAuth2: Microsoft 365"}},
    {TXT_SIGN_IN_WITH_PROVIDER, {"OAuth2: другой провайдер"}, {"OAuth2: other provider"}},
    {TXT_SIGN_IN_NOW, {"Войти…"}, {"Sign in..."}},
    {TXT_LABEL_TOKEN_COMMAND, {"Команда:"}, {"Command:"}},
    {TXT_LABEL_CLIENT_ID, {"ID клиента:"}, {"Client ID:"}},
    {TXT_LABEL_CLIENT_SECRET, {"Секрет:"}, {"Secret:"}},
    {TXT_LABEL_AUTH_URL, {"Адрес входа:"}, {"Sign-in URL:"}},
    {TXT_LABEL_TOKEN_URL, {"Адрес ключей:"}, {"Token URL:"}},
    {TXT_LABEL_SCOPES, {"Доступ:"}, {"Scopes:"}},
    {TXT_SIGN_IN_DONE, {"Вход для %s выполнен."}, {"%s is signed in."}},
    {TXT_SIGN_IN_FAILED, {"Вход для %s не удался:\n%s"}, {"The sign-in for %s failed:\n%s"}},
    {TXT_CONNCFG_CAPTION, {"Проверка"}, {"Checking"}},
    {TXT_CONNCFG_SERVER, {"POP3-сервер"}, {"POP3 server"}},
    {TXT_CONNCFG_USER, {"Имя пользователя"}, {"User name"}},
    {TXT_CONNCFG_INTERVAL, {"Интервал проверки в секундах"}, {"Check every (seconds)"}},
    {TXT_CONNCFG_UIDL, {"Узнавать новые письма по UIDL (пересылать каждое один раз)"},
     {"Tell new mail by UIDL (forward each message once)"}},
    {TXT_CONNCFG_PLAIN_PASSWORD, {"Пароль пойдёт по сети незашифрованным"}, {"The password goes unencrypted"}},
    {TXT_SENDCFG_CAPTION, {"Пересылка"}, {"Forwarding"}},
    {TXT_SENDCFG_SERVER, {"SMTP-сервер"}, {"SMTP server"}},
    {TXT_SENDCFG_FORWARD, {"Авто-пересылка по адресу:"}, {"Forward to:"}},
    {TXT_SENDCFG_PAGER, {"Адрес для пересылки на пэйджер:"}, {"Pager gateway address:"}},
    {TXT_SENDCFG_SUBJECT, {"Тема (номер пэйджера):"}, {"Subject (pager no.):"}},
    {TXT_SENDCFG_USER, {"Пользователь"}, {"User"}},
    {TXT_ADDOPT_CAPTION, {"Дополнительно"}, {"More"}},
    {TXT_ADDOPT_SOUND, {"Звук при получении новой почты"}, {"Sound on new mail"}},
    {TXT_ADDOPT_SOUND_BROWSE, {"Wav - файл ..."}, {"Wav file..."}},
    {TXT_ADDOPT_CLICK_PROGRAM, {"Программа, запускаемая по щелчку на иконке письма"},
     {"Program to start by a click on the mail icon"}},
    {TXT_ADDOPT_MAIL_PROGRAM, {"Программа, запускаемая при поступлении новой почты"},
     {"Program to start when new mail arrives"}},
    {TXT_ADDOPT_PROGRAM_BROWSE, {"Exe - файл ..."}, {"Program..."}},
    {TXT_ADDOPT_JOURNAL, {"Вести журнал событий"}, {"Keep a log"}},
    {TXT_ADDOPT_JOURNAL_BROWSE, {"Log - файл ..."}, {"Log file..."}},
    {TXT_ADDOPT_NOTIFY, {"Сообщать о новой почте"}, {"Notify me of new mail"}},
    {TXT_ADDOPT_NOTIFY_SENDERS, {"Показывать в сообщении отправителей и темы писем"},
     {"Show the senders and subjects in the notification"}},
    {TXT_ADDOPT_START_AT_LOGIN, {"Запускать при входе в систему"}, {"Start at login"}},
    {TXT_ADDOPT_LANGUAGE, {"Язык:"}, {"Language:"}},
    {TXT_LANGUAGE_AUTOMATIC, {"Язык системы"}, {"System language"}},
    {TXT_LANGUAGE_RUSSIAN, {"Русский"}, {"Русский"}},
    {TXT_LANGUAGE_ENGLISH, {"English"}, {"English"}},
    {TXT_ADDOPT_LANGUAGE_NEXT_START, {"Язык сменится при следующем запуске программы."},
     {"A new language applies from the next start."}},
    {TXT_MAILBOXES_CAPTION, {"Ящики"}, {"Mailboxes"}},
    {TXT_MAILBOXES_ADD, {"Добавить…"}, {"Add..."}},
    {TXT_MAILBOXES_CHANGE, {"Изменить…"}, {"Change..."}},
    {TXT_MAILBOXES_REMOVE, {"Удалить"}, {"Remove"}},
    {TXT_MAILBOXES_COLUMN_NAME, {"Название"}, {"Name"}},
    {TXT_MAILBOXES_COLUMN_SERVER, {"Сервер"}, {"Server"}},
    {TXT_MAILBOXES_COLUMN_USER, {"Пользователь"}, {"User"}},
    {TXT_MAILBOXES_COLUMN_CHECKED, {"Проверять"}, {"Checked"}},
    {TXT_YES, {"да"}, {"yes"}},
    {TXT_NO, {"нет"}, {"no"}},
    {TXT_MAILBOX_CAPTION, {"Почтовый ящик"}, {"Mailbox"}},
    {TXT_MAILBOX_NAME, {"Название"}, {"Name"}},
    {TXT_MAILBOX_CHECKED, {"Проверять"}, {"Check it"}},
    {TXT_MAILBOX_FORWARDED, {"Пересылать новую почту"}, {"Forward its new mail"}},
    {TXT_MAILBOX_NO_SERVER, {"Укажите POP3-сервер ящика."}, {"Enter the mailbox's POP3 server."}},
    {TXT_MAILBOX_SOUND, {"Звук при новой почте:"}, {"Sound on new mail:"}},
    {TXT_MAILBOX_PROGRAM, {"Программа при новой почте:"}, {"Program on new mail:"}},
    {TXT_MAILBOX_NOTIFY, {"Сообщать о новой почте:"}, {"Notifications:"}},
    {TXT_AS_FOR_ALL_MAILBOXES, {"Как для всех ящиков"}, {"As for all mailboxes"}},
    {TXT_OWN_SOUND, {"Свой звук"}, {"Its own sound"}},
    {TXT_NO_SOUND, {"Без звука"}, {"No sound"}},
    {TXT_OWN_PROGRAM, {"Своя программа"}, {"Its own program"}},
    {TXT_NO_PROGRAM, {"Без программы"}, {"No program"}},
    {TXT_NOTIFY_ON, {"Сообщать"}, {"On"}},
    {TXT_NOTIFY_OFF, {"Не сообщать"}, {"Off"}},
    {TXT_FIND_SERVER, {"Найти сервер…"}, {"Find server..."}},
    {TXT_FIND_SERVER_CAPTION, {"Поиск сервера"}, {"Find server"}},
    {TXT_FIND_SERVER_NO_ADDRESS,
     {"Впишите в имя пользователя адрес почты (имя@домен): по его домену найдутся серверы известных почтовых "
      "служб."},
     {"Enter the e-mail address (name@domain) as the user name: the servers of well-known providers are found "
      "by its domain."}},
    {TXT_FIND_SERVER_UNKNOWN,
     {"Серверы почты на %s программе неизвестны: впишите их из справки вашей почтовой службы."},
     {"The program does not know the mail servers of %s: enter them from your provider's help."}},
    {TXT_FIND_SERVER_NO_POP3, {"%s не даёт забирать почту по POP3."}, {"%s offers no POP3 access to mail."}},
    {TXT_TRIAL_BUTTON, {"Проверить соединение"}, {"Test connection"}},
    {TXT_TRIAL_CAPTION, {"Проверка соединения"}, {"Connection test"}},
    {TXT_TRIAL_NO_SMTP_SERVER, {"Укажите SMTP-сервер."}, {"Enter the SMTP server."}},
    {TXT_TRIAL_MAILBOX_OK,
     {"Сервер %s ответил, вход выполнен. Писем в ящике: %d.", "Сервер %s ответил, вход выполнен. Писем в ящике: %d.",
      "Сервер %s ответил, вход выполнен. Писем в ящике: %d."},
     {"%s answered and took the login; the mailbox holds %d message.",
      "%s answered and took the login; the mailbox holds %d messages."}},
    {TXT_TRIAL_SMTP_OK, {"SMTP-сервер %s ответил и принял вход."}, {"SMTP server %s answered and took the login."}},
    {TXT_TRIAL_SMTP_OK_NO_LOGIN, {"SMTP-сервер %s ответил; вход не задан."},
     {"SMTP server %s answered; no login is set."}},
    {TXT_TRIAL_ENCRYPTED, {"Связь зашифрована."}, {"The connection is encrypted."}},
    {TXT_TRIAL_UNENCRYPTED_HERE, {"Связь не зашифрована: сервер на этом компьютере."},
     {"The connection is not encrypted: the server is on this computer."}},
    {TXT_TRIAL_PLAIN_PASSWORD, {"Связь не зашифрована: пароль прошёл по сети открытым текстом."},
     {"The connection is not encrypted: the password crossed the network as typed."}},
    {TXT_TRIAL_NO_CONNECTION, {"Не удалось соединиться с сервером %s на порту %d."},
     {"Could not connect to %s on port %d."}},
    {TXT_TRIAL_NO_LOGIN, {"Сервер %s ответил, но войти не удалось."}, {"%s answered, but the login failed."}},
    {TXT_TRIAL_WHY_RESOLVE, {"Сервера с таким именем нет: проверьте, как оно написано."},
     {"No server has that name: check how it is written."}},
    {TXT_TRIAL_WHY_CONNECT, {"На этом порту никто не отвечает: проверьте порт и шифрование."},
     {"Nothing answers on that port: check the port and the encryption."}},
    {TXT_TRIAL_WHY_TIMED_OUT, {"Сервер не ответил вовремя."}, {"The server did not answer in time."}},
    {TXT_TRIAL_WHY_TLS,
     {"Зашифрованная связь не установилась: проверьте шифрование и порт, а если они верны, сертификат сервера."},
     {"No encrypted connection: check the encryption and the port and, if they are right, the server's "
      "certificate."}},
    {TXT_TRIAL_WHY_LOGIN, {"Сервер не принял имя пользователя или пароль."},
     {"The server refused the user name or password."}},
    {TXT_TRIAL_WHY_INSECURE, {"Имя и пароль не отправлены по незашифрованной связи: выберите шифрование."},
     {"The login was not sent over an unencrypted connection: choose an encryption."}},
    {TXT_TRIAL_WHY_PROTOCOL,
     {"Ответ не похож на ответ почтового сервера: проверьте порт и шифрование."},
     {"That is not how such a mail server answers: check the port and the encryption."}},
    {TXT_TRIAL_WHY_CLOSED, {"Сервер закрыл соединение."}, {"The server closed the connection."}},
    {TXT_TRIAL_WHY_REFUSED, {"Сервер отказал."}, {"The server refused."}},
    {TXT_TRIAL_WHY_SIGN_IN_REFUSED, {"Сервер не принял вход через OAuth2."},
     {"The server did not accept the OAuth2 sign-in."}},
    {TXT_TRIAL_WHY_NO_TOKEN, {"Токен для входа получить не удалось."}, {"No access token could be had."}},
    {TXT_TRIAL_WHY_SIGN_IN_NEEDED, {"Нужно войти у почтовой службы: нажмите «Войти…»."},
     {"Sign in with the provider first: press \"Sign in...\"."}},
    {TXT_TRIAL_WHY_OAUTH_REQUIRED, {"Сервер не принимает пароль: ему нужен вход через OAuth2."},
     {"The server takes no password: it wants an OAuth2 sign-in."}},
    {TXT_TRIAL_DETAILS, {"Подробности: %s"}, {"Details: %s"}},
    {TXT_DIALOG_OK, {"OK"}, {"OK"}},
    {TXT_DIALOG_CANCEL, {"Отмена"}, {"Cancel"}},

    // The journal
    {TXT_JOURNAL_POP_CONNECT, {"Unable connect to POP-server %s on port %d"},
     {"Cannot connect to POP3 server %s on port %d"}},
    {TXT_JOURNAL_POP_LOGIN, {"Unable login to POP-server as %s"}, {"Cannot log in to the POP3 server as %s"}},
    {TXT_JOURNAL_PLAIN_PASSWORD, {"The password for %s went to POP-server %s unencrypted"},
     {"The password for %s went to POP3 server %s unencrypted"}},
    {TXT_JOURNAL_PLAIN_PASSWORD_HINT, {"Encryption is set to none; STARTTLS or SSL/TLS would protect it"},
     {"Encryption is set to none; STARTTLS or SSL/TLS would protect it"}},
    {TXT_JOURNAL_TOP_FAILED, {"Command Top %d is failed"}, {"Reading the header of message %d failed"}},
    {TXT_JOURNAL_SEEN_UNREADABLE, {"The list of seen messages cannot be read: %s"},
     {"The list of seen messages cannot be read: %s"}},
    {TXT_JOURNAL_SEEN_TAKEN, {"The messages on the server are taken as seen; none of them is announced or forwarded"},
     {"The messages on the server are taken as seen; none of them is announced or forwarded"}},
    {TXT_JOURNAL_SEEN_UNWRITABLE, {"The list of seen messages cannot be written: %s"},
     {"The list of seen messages cannot be written: %s"}},
    {TXT_JOURNAL_SEEN_WAITING, {"Nothing is announced or forwarded until it can be"},
     {"Nothing is announced or forwarded until it can be"}},
    {TXT_JOURNAL_SEEN_NO_PLACE, {"The list of seen messages has no place to be kept"},
     {"The list of seen messages has no place to be kept"}},
    {TXT_JOURNAL_UIDL_REFUSED, {"POP-server %s refuses UIDL: new mail is told by the count of messages"},
     {"POP3 server %s refuses UIDL: new mail is told by the count of messages"}},
    {TXT_JOURNAL_UIDL_FAILED, {"Unable to list the unique ids of the messages on POP-server %s"},
     {"Cannot list the unique ids of the messages on POP3 server %s"}},
    {TXT_JOURNAL_UIDL_FAULTY, {"The UIDL listing of POP-server %s is faulty"},
     {"The UIDL listing of POP3 server %s is faulty"}},
    {TXT_JOURNAL_TOO_MANY_NEW,
     {"%d messages look new at once, more than %d", "%d messages look new at once, more than %d",
      "%d messages look new at once, more than %d"},
     {"%d message looks new at once, more than %d", "%d messages look new at once, more than %d"}},
    {TXT_JOURNAL_NEW_IDS, {"The server may have given its messages new ids: they are taken as seen, not announced or forwarded"},
     {"The server may have given its messages new ids: they are taken as seen, not announced or forwarded"}},
    {TXT_JOURNAL_SMTP_CONNECT, {"Unable connect to SMTP-server %s on port %d"},
     {"Cannot connect to SMTP server %s on port %d"}},
    {TXT_JOURNAL_FORWARD_FAILED, {"Forward message #%d is failed"}, {"Forwarding message %d failed"}},
    {TXT_JOURNAL_FORWARD_STOPPED, {"Forwarding is stopped at message %d"}, {"Forwarding stopped at message %d"}},
    {TXT_JOURNAL_POP_CLOSED, {"The connection to the POP-server is closed"}, {"The connection to the POP3 server is closed"}},
    {TXT_JOURNAL_RETRIEVALS_FAILED,
     {"%d retrievals in a row failed", "%d retrievals in a row failed", "%d retrievals in a row failed"},
     {"%d retrieval failed", "%d retrievals in a row failed"}},
    {TXT_JOURNAL_SIZE_NEGATIVE, {"The server gives the message a size of %d bytes"},
     {"The server gives the message a size of %d bytes"}},
    {TXT_JOURNAL_SIZE_TOO_LARGE, {"The message is %d bytes long, more than the %s bytes that can be forwarded"},
     {"The message is %d bytes long, more than the %s bytes that can be forwarded"}},
    {TXT_JOURNAL_NO_MEMORY, {"Unable to allocate %s bytes for the message"},
     {"Cannot allocate %s bytes for the message"}},
    {TXT_JOURNAL_RETR_FAILED, {"Command Retr %d is failed"}, {"Retrieving message %d failed"}},
    {TXT_JOURNAL_PAGER_SENT, {"Message %d is sended to %s with Subject:%s"}, {"Message %d sent to %s with Subject:%s"}},
    {TXT_JOURNAL_FORWARDED, {"Message %d is forwarded to %s"}, {"Message %d forwarded to %s"}},
    {TXT_JOURNAL_EMPTIED, {"The journal reached %s bytes and was emptied; it goes on here"},
     {"The journal reached %s bytes and was emptied; it goes on here"}},
    {TXT_UIDL_BAD_LINE, {"The UIDL listing's line %s is not a message number of the mailbox and an id; such lines are left out"},
     {"The UIDL listing's line %s is not a message number of the mailbox and an id; such lines are left out"}},
    {TXT_UIDL_NUMBER_TWICE, {"The UIDL listing gives message %s more than once; such messages are left out"},
     {"The UIDL listing gives message %s more than once; such messages are left out"}},
    {TXT_UIDL_SAME_ID, {"The UIDL listing gives messages %s and %s the same id; such messages are left out"},
     {"The UIDL listing gives messages %s and %s the same id; such messages are left out"}},
    {TXT_SEEN_NOT_A_LIST, {"it is not a list of seen messages"}, {"it is not a list of seen messages"}},
    {TXT_SEEN_OTHER_MAILBOX, {"it belongs to another mailbox"}, {"it belongs to another mailbox"}},
    {TXT_SEEN_CUT_SHORT, {"it is cut short"}, {"it is cut short"}},
    {TXT_SEEN_LINE_DAMAGED, {"line %s is damaged"}, {"line %s is damaged"}},
    {TXT_SEEN_LINE_REPEATS, {"line %s repeats an id"}, {"line %s repeats an id"}},
};

// Every form of every text, made once; an id without a row, or a form the row lacks,
// takes the first form of the row (and of Russian, the texts the program was made with,
// where a language lacks one). The table's tests keep that from happening.
struct Forms {
    // Form picks from these by fixed index: 0 is one, 1 is few, 2 is many. Reordering them means
    // changing Form and the rows of the table too.
    std::array<std::string, 3> russian;  // one, few, many
    // Index 0 is one and index 1 is other. English needs no more, since PluralFormOf gives it just
    // these two.
    std::array<std::string, 2> english;  // one, other
};

// Turns the table of C strings into std::string objects, indexed by id, on the first call. From
// then on nothing changes them, so the references that Text and its siblings give out stay valid
// until the program's statics are destroyed, and several threads may read them at once.
const std::vector<Forms>& AllForms()
{
    // The initializer of a local static runs once even if several threads arrive together: the
    // others wait until the vector is complete. Filling it after the declaration instead would
    // lose that protection.
    static const std::vector<Forms> forms = [] {
        // There is an element for each id from 0 to TXT_COUNT - 1 from the start, so Form can
        // index without looking whether a row exists. An id with no row keeps the empty strings
        // made here.
        std::vector<Forms> made(TXT_COUNT);
        for (const TextRow& row : kRows) {
            // Guards the index below. The test against 0 has to come before the cast to
            // std::size_t, which would turn -1 into a huge index; a row outside the range is left
            // out.
            if (row.id < 0 || row.id >= TXT_COUNT)
                continue;
            // A reference into the vector, so the loops below fill the element in place. The
            // vector already has its full size, so the reference cannot be invalidated by growth.
            Forms& f = made[static_cast<std::size_t>(row.id)];
            // Making a std::string from a null pointer is undefined, so a row without any Russian
            // text falls back to an empty literal. This pointer is also the last resort for
            // English on the next line, which is why it is settled first.
            const char* const russianOne = row.russian[0] != nullptr ? row.russian[0] : "";
            // A row that lacks English shows its Russian text instead of nothing: the chain runs
            // from the first English form to the first Russian one and then to the empty string.
            const char* const englishOne = row.english[0] != nullptr ? row.english[0] : russianOne;
            // For a plain text all three end up equal: the row of TXT_TRAY_EXIT gives one Russian
            // form, i = 0 copies it, and i = 1 and i = 2 find null and take it again. A counted
            // row such as TXT_CHECK_LOGGED_IN has all three and needs no replacement.
            for (std::size_t i = 0; i < f.russian.size(); ++i)
                f.russian[i] = row.russian[i] != nullptr ? row.russian[i] : russianOne;
            // The same for English: TXT_TRAY_EXIT has "Exit" at 0 and null at 1, so both become
            // "Exit", while TXT_NEW_MAIL keeps "%d new message" and "%d new messages" apart. If
            // the row had no English at all, both would be its first Russian form.
            for (std::size_t i = 0; i < f.english.size(); ++i)
                f.english[i] = row.english[i] != nullptr ? row.english[i] : englishOne;
        }
        return made;
    }();
    return forms;
}

// The one place where a text is looked up; the four public functions all end here. Language and
// form must belong together: few and many go with Russian, other with English. Both callers keep
// to that, TextIn by asking for one, which both languages have, and CountedTextIn by taking the
// form from PluralFormOf for the same language.
const std::string& Form(Language language, TextId id, PluralForm form)
{
    // The result is a reference, so the empty text for a wrong id needs an object that outlives
    // the call; a temporary would leave the caller with a dangling reference.
    static const std::string kNone;
    // The same range as in AllForms. An id outside it, TXT_COUNT itself included, gives the empty
    // text instead of reading past the vector, so callers need no check of their own.
    if (id < 0 || id >= TXT_COUNT)
        return kNone;
    // The first lookup of the program builds the whole table here; later ones cost an index.
    const Forms& f = AllForms()[static_cast<std::size_t>(id)];
    // Three of the four forms exist in one language only, so the form alone picks the string and
    // the language is not looked at.
    switch (form) {
    // Russian for 2 to 4, 22 to 24 and so on: for 3 messages TXT_CHECK_LOGGED_IN gives the text
    // with "письма".
    case PluralForm::Few: return f.russian[1];
    // Russian for 0, 5 to 20 and so on: for 12 messages the same id gives "писем", since 11 to 14
    // count as many whatever their last digit.
    case PluralForm::Many: return f.russian[2];
    // English for every number but 1 and -1, so 0 reads "0 new messages".
    case PluralForm::Other: return f.english[1];
    // One is shared by both languages, so it leaves the switch and the language decides below.
    case PluralForm::One: break;
    }
    // Plain texts of either language come this way as well, since TextIn asks for the form one.
    return language == Language::English ? f.english[0] : f.russian[0];
}

}  // namespace

// The language is read anew at each call, but the reference given belongs to the language of that
// moment: a caller that keeps it goes on showing the old language after SetProgramLanguage.
const std::string& Text(TextId id) { return TextIn(ProgramLanguage(), id); }

// The number serves to choose the form and is not put into the text: the result still has its %d,
// and the caller formats it with the same n.
const std::string& CountedText(TextId id, long long n) { return CountedTextIn(ProgramLanguage(), id, n); }

// Meant for texts without a count. For a counted id it gives the singular form, "%d new message"
// for TXT_NEW_MAIL in English, whatever the number will be.
const std::string& TextIn(Language language, TextId id) { return Form(language, id, PluralForm::One); }

// The form depends on the magnitude of n, so -1 is treated like 1. For TXT_SERVICE_STARTED in
// Russian, 21 ends in 1 without ending in 11 and takes the singular at index 0, 3 takes index 1,
// and 11 takes index 2. In English the same 21 takes the plural at index 1.
const std::string& CountedTextIn(Language language, TextId id, long long n)
{
    // The same language goes into both calls. Mixing them would fetch a string of the other
    // language, as Form does not look at the language for few, many and other.
    return Form(language, id, PluralFormOf(language, n));
}

// Gives the table as it is written, before AllForms fills the gaps: forms a row lacks are null
// here, and rows with a repeated or wrong id would still be visible. That makes it fit for
// checking the table, while the texts to show come from Text and CountedText. The rows are
// constant statics, so the caller owns nothing and frees nothing.
const TextRow* TextRows(std::size_t& count)
{
    // The whole array's size divided by one row's, so the count follows the table when rows are
    // added. This works here because kRows is still an array; through the returned pointer the
    // size is lost, which is why the count is handed out beside it.
    count = sizeof kRows / sizeof kRows[0];
    // Points to the first row; the valid ones are 0 to count - 1, and no end mark follows them.
    return kRows;
}
