/*
 * Holds the built-in captions of the message boxes and of the first start in a constant table, and
 * hands out one row by language number. Nothing here goes through Tr() or a language file, so the
 * texts are available before any translation is loaded. The row order is the link to the rest of
 * the program: it matches DialogLanguageNames in TranslationStrings.cpp, so the number from
 * DialogLanguage() selects the row of the same language. Each row fills TDialogCaptions by
 * position with thirteen strings, and as they share one type, the compiler does not notice two
 * that are swapped.
 */
#include "DialogCaptions.h"

#include "TranslationStrings.h"

namespace {

// One row per dialog language, in TDialogLanguage order.
const TDialogCaptions Captions[] = {
    {QStringLiteral("Warning"), QStringLiteral("Error"), QStringLiteral("Information"), QStringLiteral("Confirmation"),
     QStringLiteral("Input"), QStringLiteral("OK"), QStringLiteral("Cancel"), QStringLiteral("Yes"), QStringLiteral("No"),
     QStringLiteral("This is the first start of Orvanel for this user.\nOrvanel will keep its settings in "
                    "%CONFIGFOLDER%.\nDo you want to start Orvanel?"),
     QStringLiteral("Select language"), QStringLiteral("Select the language of Orvanel"),
     QStringLiteral("Orvanel shows its menus, windows and messages in the language you choose here. You can change it later in the settings.")},
    {QStringLiteral("Предупреждение"), QStringLiteral("Ошибка"), QStringLiteral("Информация"), QStringLiteral("Подтверждение"),
     QStringLiteral("Ввод"), QStringLiteral("OK"), QStringLiteral("Отмена"), QStringLiteral("Да"), QStringLiteral("Нет"),
     QStringLiteral("Orvanel запускается впервые для этого пользователя.\nOrvanel будет хранить свои настройки в "
                    "%CONFIGFOLDER%.\nЗапустить Orvanel?"),
     QStringLiteral("Выбор языка"), QStringLiteral("Выберите язык Orvanel"),
     QStringLiteral("Orvanel будет показывать меню, окна и сообщения на выбранном языке. Его можно изменить позже в настройках.")},
    {QStringLiteral("Aviso"), QStringLiteral("Erro"), QStringLiteral("Informação"), QStringLiteral("Confirmação"),
     QStringLiteral("Entrada"), QStringLiteral("OK"), QStringLiteral("Cancelar"), QStringLiteral("Sim"), QStringLiteral("Não"),
     QStringLiteral("Este é o primeiro início do Orvanel para este utilizador.\nO Orvanel guardará as suas definições em "
                    "%CONFIGFOLDER%.\nDeseja iniciar o Orvanel?"),
     QStringLiteral("Selecionar idioma"), QStringLiteral("Selecione o idioma do Orvanel"),
     QStringLiteral("O Orvanel mostra os menus, janelas e mensagens no idioma escolhido aqui. Pode alterá-lo mais tarde nas definições.")},
    {QStringLiteral("Uyarı"), QStringLiteral("Hata"), QStringLiteral("Bilgi"), QStringLiteral("Onay"),
     QStringLiteral("Giriş"), QStringLiteral("Tamam"), QStringLiteral("İptal"), QStringLiteral("Evet"), QStringLiteral("Hayır"),
     QStringLiteral("Orvanel bu kullanıcı için ilk kez başlatılıyor.\nOrvanel ayarlarını %CONFIGFOLDER% içinde "
                    "saklayacak.\nOrvanel başlatılsın mı?"),
     QStringLiteral("Dil seçimi"), QStringLiteral("Orvanel dilini seçin"),
     QStringLiteral("Orvanel menüleri, pencereleri ve iletileri burada seçtiğiniz dilde gösterir. Daha sonra ayarlardan değiştirebilirsiniz.")},
    {QStringLiteral("Warnung"), QStringLiteral("Fehler"), QStringLiteral("Information"), QStringLiteral("Bestätigung"),
     QStringLiteral("Eingabe"), QStringLiteral("OK"), QStringLiteral("Abbrechen"), QStringLiteral("Ja"), QStringLiteral("Nein"),
     QStringLiteral("Orvanel wird für diesen Benutzer zum ersten Mal gestartet.\nOrvanel speichert seine Einstellungen in "
                    "%CONFIGFOLDER%.\nMöchten Sie Orvanel starten?"),
     QStringLiteral("Sprache wählen"), QStringLiteral("Wählen Sie die Sprache von Orvanel"),
     QStringLiteral("Orvanel zeigt Menüs, Fenster und Meldungen in der hier gewählten Sprache. Sie können sie später in den Einstellungen ändern.")},
    {QStringLiteral("Waarschuwing"), QStringLiteral("Fout"), QStringLiteral("Informatie"), QStringLiteral("Bevestiging"),
     QStringLiteral("Invoer"), QStringLiteral("OK"), QStringLiteral("Annuleren"), QStringLiteral("Ja"), QStringLiteral("Nee"),
     QStringLiteral("Orvanel wordt voor het eerst gestart voor deze gebruiker.\nOrvanel bewaart zijn instellingen in "
                    "%CONFIGFOLDER%.\nWilt u Orvanel starten?"),
     QStringLiteral("Taal kiezen"), QStringLiteral("Kies de taal van Orvanel"),
     QStringLiteral("Orvanel toont menu's, vensters en berichten in de taal die u hier kiest. U kunt deze later wijzigen in de instellingen.")},
    {QStringLiteral("Avertissement"), QStringLiteral("Erreur"), QStringLiteral("Information"), QStringLiteral("Confirmation"),
     QStringLiteral("Saisie"), QStringLiteral("OK"), QStringLiteral("Annuler"), QStringLiteral("Oui"), QStringLiteral("Non"),
     QStringLiteral("C'est le premier démarrage d'Orvanel pour cet utilisateur.\nOrvanel conservera ses réglages dans "
                    "%CONFIGFOLDER%.\nVoulez-vous démarrer Orvanel ?"),
     QStringLiteral("Choisir la langue"), QStringLiteral("Choisissez la langue d'Orvanel"),
     QStringLiteral("Orvanel affiche ses menus, fenêtres et messages dans la langue choisie ici. Vous pourrez la modifier plus tard dans les réglages.")},
    {QStringLiteral("Προειδοποίηση"), QStringLiteral("Σφάλμα"), QStringLiteral("Πληροφορία"), QStringLiteral("Επιβεβαίωση"),
     QStringLiteral("Εισαγωγή"), QStringLiteral("OK"), QStringLiteral("Άκυρο"), QStringLiteral("Ναι"), QStringLiteral("Όχι"),
     QStringLiteral("Αυτή είναι η πρώτη εκκίνηση του Orvanel για αυτόν τον χρήστη.\nΤο Orvanel θα κρατά τις ρυθμίσεις του "
                    "στο %CONFIGFOLDER%.\nΘέλετε να ξεκινήσει το Orvanel;"),
     QStringLiteral("Επιλογή γλώσσας"), QStringLiteral("Επιλέξτε τη γλώσσα του Orvanel"),
     QStringLiteral("Το Orvanel εμφανίζει μενού, παράθυρα και μηνύματα στη γλώσσα που επιλέγετε εδώ. Μπορείτε να την αλλάξετε αργότερα στις ρυθμίσεις.")},
    {QStringLiteral("Advertencia"), QStringLiteral("Error"), QStringLiteral("Información"), QStringLiteral("Confirmación"),
     QStringLiteral("Entrada"), QStringLiteral("Aceptar"), QStringLiteral("Cancelar"), QStringLiteral("Sí"), QStringLiteral("No"),
     QStringLiteral("Este es el primer inicio de Orvanel para este usuario.\nOrvanel guardará su configuración en "
                    "%CONFIGFOLDER%.\n¿Desea iniciar Orvanel?"),
     QStringLiteral("Seleccionar idioma"), QStringLiteral("Seleccione el idioma de Orvanel"),
     QStringLiteral("Orvanel muestra sus menús, ventanas y mensajes en el idioma que elija aquí. Puede cambiarlo más tarde en la configuración.")},
    {QStringLiteral("Avviso"), QStringLiteral("Errore"), QStringLiteral("Informazione"), QStringLiteral("Conferma"),
     QStringLiteral("Immissione"), QStringLiteral("OK"), QStringLiteral("Annulla"), QStringLiteral("Sì"), QStringLiteral("No"),
     QStringLiteral("Questo è il primo avvio di Orvanel per questo utente.\nOrvanel conserverà le sue impostazioni in "
                    "%CONFIGFOLDER%.\nAvviare Orvanel?"),
     QStringLiteral("Seleziona lingua"), QStringLiteral("Seleziona la lingua di Orvanel"),
     QStringLiteral("Orvanel mostra menu, finestre e messaggi nella lingua scelta qui. Potrai cambiarla più tardi nelle impostazioni.")},
};

} // namespace

// Returns the row itself, not a copy; the table is constant and lives until the program ends, so
// callers may keep the reference and read it from any thread. The table is built during static
// initialization, whose order between source files is not fixed, so call this from code that runs
// after main has begun. FirstStartQuestion comes back with %CONFIGFOLDER% still in it, and the
// caller has to put the folder in before showing the text.
const TDialogCaptions &DialogCaptions(int DialogLanguage)
{
    // A number outside the table is pulled to the nearest end instead of reading past it: -1 gives
    // the English row, 4 the German one and 42 the Italian one. The upper bound is the enumerator
    // dlItalian, not the length of the array, so a language added after Italian needs its row at
    // the matching position and a new bound here; otherwise its number would still give Italian.
    return Captions[qBound(0, DialogLanguage, int(dlItalian))];
}
