<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>zanthe::AddKeywordsDialog</name>
    <message>
        <source>Enter Keyword(s)</source>
        <translation>Keyword(s) eingeben</translation>
    </message>
    <message>
        <source>Please type keyword(s) Eg: golf, soccer:</source>
        <translation>Keywords eingeben, z. B. Golf, Fußball:</translation>
    </message>
    <message>
        <source>Keywords to add</source>
        <translation>Hinzuzufügende Keywords</translation>
    </message>
    <message>
        <source>Or add a file with a keyword list (one group of keywords per line):</source>
        <translation>Oder eine Datei mit Keywords wählen (eine Gruppe pro Zeile):</translation>
    </message>
    <message>
        <source>Keyword list file</source>
        <translation>Datei mit der Keyword-Liste</translation>
    </message>
    <message>
        <source>Browse</source>
        <translation>Datei …</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please select only one way to add keywords.</source>
        <translation>Bitte wählen Sie nur einen Weg, Keywords hinzuzufügen.</translation>
    </message>
    <message>
        <source>Please select a valid file.</source>
        <translation>Bitte wählen Sie eine gültige Datei.</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
</context>
<context>
    <name>zanthe::CountRun</name>
    <message>
        <source>Gather Data stopped at row %1 of %2: %3. %4 of the rows have all their counts; Gather Data again asks only the rest.</source>
        <translation>Datensammlung bei Zeile %1 von %2 beendet: %3. %4 der Zeilen haben alle Anzahlen; ein erneutes „Daten sammeln“ fragt nur noch den Rest ab.</translation>
    </message>
    <message>
        <source>%1 showed no count on %2 of %3 pages</source>
        <translation>%1 zeigte auf %2 von %3 Seiten keine Anzahl</translation>
    </message>
    <message>
        <source>; its page may have changed (see docs/services.md).</source>
        <translation>; die Seite hat sich vielleicht geändert (siehe docs/services.md).</translation>
    </message>
    <message>
        <source>No count on the page: the markers were not found</source>
        <translation>Keine Anzahl auf der Seite: Die Markierungen wurden nicht gefunden</translation>
    </message>
    <message>
        <source>Not asked: the run ended before this row</source>
        <translation>Nicht abgefragt: Der Lauf endete vor dieser Zeile</translation>
    </message>
    <message>
        <source>No count in the answer: %1</source>
        <translation>Keine Zahl in der Antwort: %1</translation>
    </message>
</context>
<context>
    <name>zanthe::CsvExport</name>
    <message>
        <source>only %1 of %2 bytes could be written (%3)</source>
        <translation>nur %1 von %2 Bytes konnten geschrieben werden (%3)</translation>
    </message>
    <message>
        <source>Saved 1 row to %1</source>
        <translation>1 Zeile in %1 gespeichert</translation>
    </message>
    <message>
        <source>Saved %1 rows to %2</source>
        <translation>%1 Zeilen in %2 gespeichert</translation>
    </message>
    <message>
        <source>Read 1 row from %1</source>
        <translation>1 Zeile aus %1 gelesen</translation>
    </message>
    <message>
        <source>Read %1 rows from %2</source>
        <translation>%1 Zeilen aus %2 gelesen</translation>
    </message>
    <message>
        <source>the save was stopped</source>
        <translation>das Speichern wurde abgebrochen</translation>
    </message>
</context>
<context>
    <name>zanthe::Entry</name>
    <message>
        <source>Keyword research: suggestions, search counts and a table to sort and save.</source>
        <translation>Keyword-Recherche: Vorschläge, Trefferzahlen und eine Tabelle zum Sortieren und Speichern.</translation>
    </message>
    <message>
        <source>The services file to read (default: ~/.config/keyword-zanthe/services.ini, else the one beside the program).</source>
        <translation>Die zu lesende Dienstdatei (Vorgabe: ~/.config/keyword-zanthe/services.ini, sonst die neben dem Programm).</translation>
    </message>
</context>
<context>
    <name>zanthe::FileChooser</name>
    <message>
        <source>The name is too long for the file system: it has %1 bytes, and a file name here holds at most %2. Choose a shorter name.</source>
        <translation>Der Name ist zu lang für das Dateisystem: Er hat %1 Bytes, ein Dateiname fasst hier höchstens %2. Wählen Sie einen kürzeren Namen.</translation>
    </message>
</context>
<context>
    <name>zanthe::ImageView</name>
    <message>
        <source>Loading image...</source>
        <translation>Bild wird geladen …</translation>
    </message>
    <message>
        <source>The image could not be loaded.</source>
        <translation>Das Bild konnte nicht geladen werden.</translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordFile</name>
    <message>
        <source>line %1 is longer than 1 MiB</source>
        <translation>Zeile %1 ist länger als 1 MiB</translation>
    </message>
    <message>
        <source>line %1 holds a NUL byte</source>
        <translation>Zeile %1 enthält ein NUL-Byte</translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableActions</name>
    <message>
        <source>Sorting %1 rows by %2 (%3 stops)...</source>
        <translation>Sortiere %1 Zeilen nach %2 (%3 bricht ab)...</translation>
    </message>
    <message>
        <source>The sort was stopped: the table keeps its order.</source>
        <translation>Das Sortieren wurde abgebrochen: Die Tabelle behält ihre Reihenfolge.</translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableModel</name>
    <message>
        <source>Item count</source>
        <translation>Anzahl der Einträge</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>Searches</source>
        <translation>Suchanfragen</translation>
    </message>
    <message>
        <source>%1 items listed</source>
        <translation>%1 Einträge aufgelistet</translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation>Gesamt: %1</translation>
    </message>
    <message>
        <source>0 item listed</source>
        <translation>0 Einträge aufgelistet</translation>
    </message>
    <message>
        <source>CPC</source>
        <translation>CPC</translation>
    </message>
    <message>
        <source>Competition</source>
        <translation>Wettbewerb</translation>
    </message>
    <message>
        <source>Result links of %1:</source>
        <translation>Ergebnis-Links von %1:</translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableView</name>
    <message>
        <source>Keywords</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>Remove duplicate keywords…</source>
        <translation>Doppelte Keywords entfernen …</translation>
    </message>
    <message>
        <source>Gather Data for the highlighted rows</source>
        <translation>Daten für die markierten Zeilen sammeln</translation>
    </message>
    <message>
        <source>Search %1 for this keyword</source>
        <translation>Dieses Keyword bei %1 suchen</translation>
    </message>
    <message>
        <source>Delete the 1 highlighted keyword?</source>
        <translation>Das markierte Keyword löschen?</translation>
    </message>
    <message>
        <source>Delete the %1 highlighted keywords?</source>
        <translation>Die %1 markierten Keywords löschen?</translation>
    </message>
    <message>
        <source>There are no duplicate keywords.</source>
        <translation>Es gibt keine doppelten Keywords.</translation>
    </message>
    <message>
        <source>Remove 1 duplicate keyword? The first row of each keyword stays.</source>
        <translation>1 doppeltes Keyword entfernen? Die erste Zeile jedes Keywords bleibt erhalten.</translation>
    </message>
    <message>
        <source>Remove %1 duplicate keywords? The first row of each keyword stays.</source>
        <translation>%1 doppelte Keywords entfernen? Die erste Zeile jedes Keywords bleibt erhalten.</translation>
    </message>
    <message>
        <source>1 duplicate keyword removed.</source>
        <translation>1 doppeltes Keyword entfernt.</translation>
    </message>
    <message>
        <source>%1 duplicate keywords removed.</source>
        <translation>%1 doppelte Keywords entfernt.</translation>
    </message>
    <message>
        <source>Copy highlighted rows</source>
        <translation>Markierte Zeilen kopieren</translation>
    </message>
    <message>
        <source>Tick highlighted rows</source>
        <translation>Markierte Zeilen ankreuzen</translation>
    </message>
    <message>
        <source>Untick highlighted rows</source>
        <translation>Kreuze der markierten Zeilen entfernen</translation>
    </message>
    <message>
        <source>Delete highlighted rows</source>
        <translation>Markierte Zeilen löschen</translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation>Sortieren nach</translation>
    </message>
    <message>
        <source>Gather Volumes for the highlighted rows</source>
        <translation>Suchvolumen für die markierten Zeilen abfragen</translation>
    </message>
</context>
<context>
    <name>zanthe::MainKeywordDialog</name>
    <message>
        <source>Main Keyword</source>
        <translation>Haupt-Keyword</translation>
    </message>
    <message>
        <source>Please type the main keyword(s) Eg: golf, soccer:</source>
        <translation>Haupt-Keyword(s) eingeben, z. B. Golf, Fußball:</translation>
    </message>
    <message>
        <source>Main keyword</source>
        <translation>Haupt-Keyword</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please add a Main Keyword.</source>
        <translation>Bitte geben Sie ein Haupt-Keyword ein.</translation>
    </message>
</context>
<context>
    <name>zanthe::MainWindow</name>
    <message>
        <source>Gather Data</source>
        <translation>Daten sammeln</translation>
    </message>
    <message>
        <source>Gather Keywords</source>
        <translation>Keywords sammeln</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stopp</translation>
    </message>
    <message>
        <source>Main Keyword: </source>
        <translation>Haupt-Keyword: </translation>
    </message>
    <message>
        <source>Keyword Zanthe</source>
        <translation>Keyword Zanthe</translation>
    </message>
    <message>
        <source>Main Keyword</source>
        <translation>Haupt-Keyword</translation>
    </message>
    <message>
        <source>Add Keywords</source>
        <translation>Keywords hinzufügen</translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation>Ergebnisse speichern</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Check Updates</source>
        <translation>Nach Updates suchen</translation>
    </message>
    <message>
        <source>Make Money</source>
        <translation>Geld verdienen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alle ankreuzen</translation>
    </message>
    <message>
        <source>Clear Selection</source>
        <translation>Kreuze entfernen</translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation>Angekreuzte löschen</translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation>Alle löschen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Main keyword</source>
        <translation>Haupt-Keyword</translation>
    </message>
    <message>
        <source>Page download progress</source>
        <translation>Fortschritt des Seitenabrufs</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1; during the run: Stop (%2)</source>
        <translation>%1; während des Laufs: Stopp (%2)</translation>
    </message>
    <message>
        <source>Unsaved results are not protected: %1</source>
        <translation>Ungespeicherte Ergebnisse sind nicht geschützt: %1</translation>
    </message>
    <message>
        <source>Are you sure do you want to delete the selected keywords?</source>
        <translation>Möchten Sie die angekreuzten Keywords wirklich löschen?</translation>
    </message>
    <message>
        <source>Are you sure do you want to delete all?</source>
        <translation>Möchten Sie wirklich alle Keywords löschen?</translation>
    </message>
    <message>
        <source>The results file %1 could not be read: %2. Your table is unchanged.</source>
        <translation>Die Ergebnisdatei %1 konnte nicht gelesen werden: %2. Ihre Tabelle ist unverändert.</translation>
    </message>
    <message>
        <source>The keyword list %1 could not be read: %2</source>
        <translation>Die Keyword-Liste %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>The table holds %1 keywords. Add the list after them? (No replaces them.)</source>
        <translation>Die Tabelle enthält %1 Keywords. Die Liste dahinter anfügen? (Nein ersetzt sie.)</translation>
    </message>
    <message>
        <source>The keyword list %1 is too large to import: there is not enough memory. Your table is unchanged.</source>
        <translation>Die Keyword-Liste %1 ist zu groß zum Importieren: Der Speicher reicht nicht aus. Ihre Tabelle ist unverändert.</translation>
    </message>
    <message>
        <source>You don&apos;t have any data to save.</source>
        <translation>Es gibt keine Daten zum Speichern.</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>CSV for Excel (*.csv)</source>
        <translation>CSV für Excel (*.csv)</translation>
    </message>
    <message>
        <source>Tab-separated text (*.tsv *.txt)</source>
        <translation>Tabulatorgetrennter Text (*.tsv *.txt)</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation>Die Datei %1 konnte nicht gespeichert werden: %2</translation>
    </message>
    <message>
        <source>The updater module is missing. Please reinstall again the current version!</source>
        <translation>Das Update-Modul fehlt. Bitte installieren Sie die aktuelle Version neu.</translation>
    </message>
    <message>
        <source>To update your software the application will close to
<byte value="xd"/>replace some files. Do you want to update now?</source>
        <translation>Für das Update wird das Programm geschlossen, um
<byte value="xd"/>einige Dateien zu ersetzen. Möchten Sie jetzt aktualisieren?</translation>
    </message>
    <message>
        <source>Save the results before closing?</source>
        <translation>Die Ergebnisse vor dem Schließen speichern?</translation>
    </message>
    <message>
        <source>Getting URL: %1...</source>
        <translation>Rufe URL ab: %1 …</translation>
    </message>
    <message>
        <source>You need add keywords to gather data from search engines.</source>
        <translation>Fügen Sie Keywords hinzu, um Daten von Suchmaschinen zu sammeln.</translation>
    </message>
    <message>
        <source>Ask only the %1 rows that are missing counts? (No asks every row again.)</source>
        <translation>Nur die %1 Zeilen abfragen, denen Anzahlen fehlen? (Nein fragt alle Zeilen erneut ab.)</translation>
    </message>
    <message>
        <source>Waiting %1 s before the next request…</source>
        <translation>Warte %1 s bis zur nächsten Anfrage …</translation>
    </message>
    <message>
        <source>Please enter a main keyword before gather keywords.</source>
        <translation>Bitte geben Sie ein Haupt-Keyword ein, bevor Sie Keywords sammeln.</translation>
    </message>
    <message>
        <source>Wrong password. Do you want try again?</source>
        <translation>Falsche Zeichen. Möchten Sie es noch einmal versuchen?</translation>
    </message>
    <message>
        <source>security image</source>
        <translation>Sicherheitsbild</translation>
    </message>
    <message>
        <source>waiting for the service</source>
        <translation>warte auf den Dienst</translation>
    </message>
    <message>
        <source>Tick every row: a check mark on each</source>
        <translation>Jede Zeile ankreuzen: ein Kreuz in jeder</translation>
    </message>
    <message>
        <source>Untick every row: no check mark left</source>
        <translation>Alle Kreuze entfernen: kein Kreuz bleibt</translation>
    </message>
    <message>
        <source>Delete the ticked rows (those with a check mark)</source>
        <translation>Die angekreuzten Zeilen löschen (die mit einem Kreuz)</translation>
    </message>
    <message>
        <source>This copy was installed with the system&apos;s packages: updates come with the system&apos;s package manager.</source>
        <translation>Diese Kopie wurde mit den Paketen des Systems installiert: Aktualisierungen kommen über die Paketverwaltung des Systems.</translation>
    </message>
    <message>
        <source>The services file %1 does not exist; the built-in values are used.</source>
        <translation>Die Dienstdatei %1 existiert nicht; die eingebauten Werte werden verwendet.</translation>
    </message>
    <message>
        <source>Services read from %1</source>
        <translation>Dienste aus %1 gelesen</translation>
    </message>
    <message>
        <source>The table shows %1 of its %2 rows. Save only the rows shown? (No saves all rows.)</source>
        <translation>Die Tabelle zeigt %1 ihrer %2 Zeilen. Nur die gezeigten Zeilen speichern? (Nein speichert alle Zeilen.)</translation>
    </message>
    <message>
        <source>No keyword is shown: the filter hides every row.</source>
        <translation>Kein Suchbegriff wird gezeigt: Der Filter blendet alle Zeilen aus.</translation>
    </message>
    <message>
        <source>Saving %1 rows to %2 (%3 stops)...</source>
        <translation>Speichere %1 Zeilen in %2 (%3 bricht ab)...</translation>
    </message>
    <message>
        <source>The save was stopped: %1 is as it was.</source>
        <translation>Das Speichern wurde abgebrochen: %1 ist unverändert.</translation>
    </message>
    <message>
        <source>Reading the unsaved keywords of the last session...</source>
        <translation>Lese die nicht gespeicherten Keywords der letzten Sitzung...</translation>
    </message>
    <message>
        <source>No volume service is set up: add a [Volume NAME] section to services.ini (see docs/services.md).</source>
        <translation>Kein Suchvolumen-Dienst eingerichtet: Fügen Sie services.ini einen Abschnitt [Volume NAME] hinzu (siehe docs/services.md).</translation>
    </message>
    <message>
        <source>No keyword to ask: Gather Volumes asks only rows whose Searches are empty.</source>
        <translation>Kein Keyword abzufragen: Die Suchvolumen-Abfrage fragt nur Zeilen mit leerer Spalte Searches.</translation>
    </message>
</context>
<context>
    <name>zanthe::MessageBox</name>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
</context>
<context>
    <name>zanthe::PageFetcher</name>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>Invalid address.</source>
        <translation>Ungültige Adresse.</translation>
    </message>
    <message>
        <source>Only http and https addresses are fetched.</source>
        <translation>Es werden nur http- und https-Adressen abgerufen.</translation>
    </message>
    <message>
        <source>The connection ended before the whole page arrived.</source>
        <translation>Die Verbindung endete, bevor die ganze Seite ankam.</translation>
    </message>
    <message>
        <source>The connection ended after %1 of %2 announced bytes.</source>
        <translation>Die Verbindung endete nach %1 von %2 angekündigten Bytes.</translation>
    </message>
    <message>
        <source>The page is larger than the %1 limit.</source>
        <translation>Die Seite ist größer als die Grenze von %1.</translation>
    </message>
    <message>
        <source>Nothing arrived for %1 seconds.</source>
        <translation>%1 Sekunden lang kam nichts an.</translation>
    </message>
    <message>
        <source>Stopped before the whole page arrived.</source>
        <translation>Angehalten, bevor die ganze Seite ankam.</translation>
    </message>
    <message>
        <source>The page could not be written: </source>
        <translation>Die Seite konnte nicht geschrieben werden: </translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation>Zu viele Weiterleitungen</translation>
    </message>
    <message>
        <source>Redirected from https to http</source>
        <translation>Von https nach http weitergeleitet</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not valid HTTP.</source>
        <translation>Die Antwort des Servers ist kein gültiges HTTP.</translation>
    </message>
    <message>
        <source>The server&apos;s answer is not valid HTTP: </source>
        <translation>Die Antwort des Servers ist kein gültiges HTTP: </translation>
    </message>
    <message>
        <source>The page did not arrive within %1 seconds.</source>
        <translation>Die Seite kam nicht innerhalb von %1 Sekunden an.</translation>
    </message>
    <message>
        <source>The page&apos;s content coding could not be decoded: </source>
        <translation>Die Inhaltskodierung der Seite ließ sich nicht dekodieren: </translation>
    </message>
    <message>
        <source>The server answered %1 %2</source>
        <translation>Der Server antwortete %1 %2</translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation>Host nicht gefunden</translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation>Verbindung abgelehnt</translation>
    </message>
    <message>
        <source>The connection timed out</source>
        <translation>Zeitüberschreitung der Verbindung</translation>
    </message>
    <message>
        <source>The secure connection could not be set up: </source>
        <translation>Die sichere Verbindung ließ sich nicht aufbauen: </translation>
    </message>
    <message>
        <source>The proxy failed: </source>
        <translation>Der Proxy ist fehlgeschlagen: </translation>
    </message>
    <message>
        <source>Network error %1</source>
        <translation>Netzwerkfehler %1</translation>
    </message>
    <message>
        <source>unknown coding &quot;%1&quot;</source>
        <translation>unbekannte Kodierung „%1“</translation>
    </message>
    <message>
        <source>more than %1 codings</source>
        <translation>mehr als %1 Kodierungen</translation>
    </message>
    <message>
        <source>The page arrived incomplete</source>
        <translation>Die Seite kam unvollständig an</translation>
    </message>
    <message>
        <source>The fetch could not be made: </source>
        <translation>Der Abruf war nicht möglich: </translation>
    </message>
    <message>
        <source>The proxy failed: the connection ended before the whole page arrived.</source>
        <translation>Der Proxy ist gescheitert: Die Verbindung endete, bevor die ganze Seite ankam.</translation>
    </message>
</context>
<context>
    <name>zanthe::RecoveryKeeper</name>
    <message>
        <source>there is no cache folder (neither HOME nor XDG_CACHE_HOME is set)</source>
        <translation>es gibt keinen Cache-Ordner (weder HOME noch XDG_CACHE_HOME ist gesetzt)</translation>
    </message>
    <message>
        <source>this window keeps no recovery copy: %1</source>
        <translation>dieses Fenster führt keine Wiederherstellungskopie: %1</translation>
    </message>
    <message>
        <source>the recovery copy could not be written: %1</source>
        <translation>die Wiederherstellungskopie konnte nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be written: %2
Save the results to keep them.</source>
        <translation>Die Wiederherstellungskopie %1 konnte nicht geschrieben werden: %2
Speichern Sie die Ergebnisse, um sie zu behalten.</translation>
    </message>
    <message>
        <source>%1 can be neither read nor moved aside</source>
        <translation>%1 kann weder gelesen noch beiseitegelegt werden</translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be read (%2), nor moved aside (%3). It is left as it is, and this session keeps no recovery copy.</source>
        <translation>Die Wiederherstellungskopie %1 konnte weder gelesen (%2) noch beiseitegelegt werden (%3). Sie bleibt unverändert liegen, und diese Sitzung führt keine Wiederherstellungskopie.</translation>
    </message>
    <message>
        <source>The recovery copy of the last session could not be read: %1.
It was kept as %2.</source>
        <translation>Die Wiederherstellungskopie der letzten Sitzung konnte nicht gelesen werden: %1.
Sie wurde als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>Restore the %1 keywords that were not saved last time?</source>
        <translation>Die %1 Keywords wiederherstellen, die beim letzten Mal nicht gespeichert wurden?</translation>
    </message>
    <message>
        <source>the declined copy %1 could not be moved aside: %2</source>
        <translation>die abgelehnte Kopie %1 konnte nicht beiseitegelegt werden: %2</translation>
    </message>
    <message>
        <source>there is not enough memory to restore it</source>
        <translation>der Speicher reicht zum Wiederherstellen nicht aus</translation>
    </message>
    <message>
        <source>its change log is damaged</source>
        <translation>ihr Änderungsprotokoll ist beschädigt</translation>
    </message>
    <message>
        <source>The last change to them could not be read (the copy&apos;s change log is damaged): they are as they were before it.</source>
        <translation>Die letzte Änderung daran konnte nicht gelesen werden (das Änderungsprotokoll der Kopie ist beschädigt): Sie sind so, wie sie davor waren.</translation>
    </message>
    <message>
        <source>The last %1 changes to them could not be read (the copy&apos;s change log is damaged): they are as they were before them.</source>
        <translation>Die letzten %1 Änderungen daran konnten nicht gelesen werden (das Änderungsprotokoll der Kopie ist beschädigt): Sie sind so, wie sie davor waren.</translation>
    </message>
</context>
<context>
    <name>zanthe::RecoveryStore</name>
    <message>
        <source>it is not a recovery copy of this program</source>
        <translation>sie ist keine Wiederherstellungskopie dieses Programms</translation>
    </message>
    <message>
        <source>it ends early</source>
        <translation>sie endet vorzeitig</translation>
    </message>
    <message>
        <source>its contents do not match its checksum</source>
        <translation>ihr Inhalt passt nicht zu ihrer Prüfsumme</translation>
    </message>
    <message>
        <source>its main keyword is damaged</source>
        <translation>ihr Haupt-Keyword ist beschädigt</translation>
    </message>
    <message>
        <source>its row count is damaged</source>
        <translation>ihre Zeilenanzahl ist beschädigt</translation>
    </message>
    <message>
        <source>its columns are damaged</source>
        <translation>ihre Spalten sind beschädigt</translation>
    </message>
    <message>
        <source>it holds fewer rows than it states</source>
        <translation>sie enthält weniger Zeilen als angegeben</translation>
    </message>
    <message>
        <source>row %1 of %2 is damaged</source>
        <translation>Zeile %1 von %2 ist beschädigt</translation>
    </message>
    <message>
        <source>it holds more than its rows</source>
        <translation>sie enthält mehr als ihre Zeilen</translation>
    </message>
    <message>
        <source>its change log does not fit its rows at batch %1</source>
        <translation>ihr Änderungsprotokoll passt bei Block %1 nicht zu ihren Zeilen</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is a folder, not a lock file</source>
        <translation>%1 ist ein Ordner, keine Sperrdatei</translation>
    </message>
    <message>
        <source>another running copy of the program keeps its recovery copy in %1</source>
        <translation>ein anderes laufendes Exemplar des Programms führt seine Wiederherstellungskopie in %1</translation>
    </message>
    <message>
        <source>the lock file in %1 cannot be made</source>
        <translation>die Sperrdatei in %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation>%1 ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>it would need about %1 MiB of memory to restore, more than the %2 MiB this program can have</source>
        <translation>zum Wiederherstellen wären etwa %1 MiB Speicher nötig, mehr als die %2 MiB, die dieses Programm haben darf</translation>
    </message>
    <message>
        <source>there is not enough memory to restore it</source>
        <translation>der Speicher reicht zum Wiederherstellen nicht aus</translation>
    </message>
    <message>
        <source>the recovery folder is not open</source>
        <translation>der Wiederherstellungsordner ist nicht geöffnet</translation>
    </message>
    <message>
        <source>there is no recovery copy to add to</source>
        <translation>es gibt keine Wiederherstellungskopie, die ergänzt werden könnte</translation>
    </message>
    <message>
        <source>it states more rows than a table can hold</source>
        <translation>sie gibt mehr Zeilen an, als eine Tabelle fassen kann</translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation>%1 lässt sich nicht öffnen: %2</translation>
    </message>
    <message>
        <source>The disk holding the recovery copy is full</source>
        <translation>Der Datenträger mit der Wiederherstellungskopie ist voll</translation>
    </message>
    <message>
        <source>the recovery copy could not be written</source>
        <translation>die Wiederherstellungskopie konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>a copy of the program on another machine (%1) keeps its recovery copy in %2</source>
        <translation>ein Exemplar des Programms auf einem anderen Rechner (%1) führt seine Wiederherstellungskopie in %2</translation>
    </message>
    <message>
        <source>its result links are damaged</source>
        <translation>ihre Ergebnis-Links sind beschädigt</translation>
    </message>
</context>
<context>
    <name>zanthe::RequestQueue</name>
    <message>
        <source>asked once</source>
        <translation>einmal angefragt</translation>
    </message>
    <message>
        <source>asked %1 times</source>
        <translation>%1-mal angefragt</translation>
    </message>
    <message>
        <source>%1 failed (%2; %3)</source>
        <translation>%1 fehlgeschlagen (%2; %3)</translation>
    </message>
    <message>
        <source>%1 asked to wait %2 s (%3)…</source>
        <translation>%1 bittet, %2 s zu warten (%3) …</translation>
    </message>
    <message>
        <source>%1 failed (%2); asking again in %3 s…</source>
        <translation>%1 fehlgeschlagen (%2); neue Anfrage in %3 s …</translation>
    </message>
    <message>
        <source>Process completed sucessfull!</source>
        <translation>Vorgang erfolgreich abgeschlossen!</translation>
    </message>
    <message>
        <source>Process aborted!</source>
        <translation>Vorgang abgebrochen!</translation>
    </message>
    <message>
        <source>Connection error, check if you are connected and url exists.</source>
        <translation>Verbindungsfehler: Prüfen Sie, ob eine Verbindung besteht und die URL existiert.</translation>
    </message>
</context>
<context>
    <name>zanthe::ResultsFile</name>
    <message>
        <source>a quoted field is not closed</source>
        <translation>ein Feld in Anführungszeichen ist nicht geschlossen</translation>
    </message>
    <message>
        <source>text follows a closing quote</source>
        <translation>auf ein schließendes Anführungszeichen folgt Text</translation>
    </message>
    <message>
        <source>line 1: it does not start with the header of a results file</source>
        <translation>Zeile 1: sie beginnt nicht mit der Kopfzeile einer Ergebnisdatei</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
    <message>
        <source>the line is empty</source>
        <translation>die Zeile ist leer</translation>
    </message>
    <message>
        <source>it has %1 fields where %2 are expected</source>
        <translation>sie hat %1 Felder, erwartet werden %2</translation>
    </message>
    <message>
        <source>its number &quot;%1&quot; is not a number</source>
        <translation>ihre Nummer „%1“ ist keine Zahl</translation>
    </message>
    <message>
        <source>its %1 count &quot;%2&quot; is not a number</source>
        <translation>ihre %1-Anzahl „%2“ ist keine Zahl</translation>
    </message>
    <message>
        <source>a field is longer than 1 MiB</source>
        <translation>ein Feld ist länger als 1 MiB</translation>
    </message>
</context>
<context>
    <name>zanthe::ScratchFile</name>
    <message>
        <source>Cannot write the scratch file %1 (%2).</source>
        <translation>Die Zwischendatei %1 kann nicht geschrieben werden (%2).</translation>
    </message>
    <message>
        <source>cannot create the folder</source>
        <translation>der Ordner kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the folder is not the user&apos;s own</source>
        <translation>der Ordner gehört nicht dem Benutzer</translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation>Ordner nicht vorhanden</translation>
    </message>
    <message>
        <source>Cannot create the scratch file %1.</source>
        <translation>Die Zwischendatei %1 kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source> nor </source>
        <translation> noch </translation>
    </message>
    <message>
        <source>Cannot create the scratch file %1 (%2).</source>
        <translation>Die Zwischendatei %1 kann nicht angelegt werden (%2).</translation>
    </message>
    <message>
        <source>Cannot read %1 (%2)</source>
        <translation>%1 kann nicht gelesen werden (%2)</translation>
    </message>
    <message>
        <source>Stopped while %1 was read</source>
        <translation>Angehalten, während %1 gelesen wurde</translation>
    </message>
</context>
<context>
    <name>zanthe::SearchTypeDialog</name>
    <message>
        <source>Select Search Type</source>
        <translation>Suchart wählen</translation>
    </message>
    <message>
        <source>Precise Search Eg: &quot;golf clubs&quot; Should appear the word in the same order.</source>
        <translation>Genaue Suche, z. B. „golf clubs“: Die Wörter müssen in derselben Reihenfolge vorkommen.</translation>
    </message>
    <message>
        <source>Precise Search</source>
        <translation>Genaue Suche</translation>
    </message>
    <message>
        <source>Broad Search Eg: golf clubs, any word no matther the order or position in the text.</source>
        <translation>Weite Suche, z. B. golf clubs: Die Wörter dürfen in beliebiger Reihenfolge und an beliebiger Stelle stehen.</translation>
    </message>
    <message>
        <source>Broad Search</source>
        <translation>Weite Suche</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>zanthe::SecurityImageDialog</name>
    <message>
        <source>Security image</source>
        <translation>Sicherheitsbild</translation>
    </message>
    <message>
        <source>Please enter the characters in the image</source>
        <translation>Bitte geben Sie die Zeichen im Bild ein</translation>
    </message>
    <message>
        <source>Characters in the image</source>
        <translation>Zeichen im Bild</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Neues Bild</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please enter a password.</source>
        <translation>Bitte geben Sie die Zeichen ein.</translation>
    </message>
</context>
<context>
    <name>zanthe::SuggestionRun</name>
    <message>
        <source>The suggestion service</source>
        <translation>Der Vorschlagsdienst</translation>
    </message>
    <message>
        <source>Skipped the answer for &quot;%1&quot;: %2.</source>
        <translation>Antwort für „%1“ übersprungen: %2.</translation>
    </message>
    <message>
        <source>Skipped answers that are not suggestion lists, for %1.</source>
        <translation>Antworten übersprungen, die keine Vorschlagslisten sind, für %1.</translation>
    </message>
    <message>
        <source>Gather Keywords stopped at request %1 of %2: %3. The %4 phrases found so far are in the table.</source>
        <translation>Keyword-Sammlung bei Anfrage %1 von %2 beendet: %3. Die %4 bisher gefundenen Phrasen stehen in der Tabelle.</translation>
    </message>
    <message>
        <source>No suggestions on the page: its results table was not found.</source>
        <translation>Keine Vorschläge auf der Seite: Ihre Ergebnistabelle wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Skipped the answer of %1 for &quot;%2&quot;: %3.</source>
        <translation>Antwort von %1 für „%2“ übersprungen: %3.</translation>
    </message>
    <message>
        <source>Sources: %1</source>
        <translation>Quellen: %1</translation>
    </message>
    <message>
        <source>%1 failed (%2); the other sources go on.</source>
        <translation>%1 ist fehlgeschlagen (%2); die anderen Quellen laufen weiter.</translation>
    </message>
    <message>
        <source>%1 for %2</source>
        <translation>%1 für %2</translation>
    </message>
    <message>
        <source>Skipped answers that are not suggestion lists: %1.</source>
        <translation>Übersprungene Antworten, die keine Vorschlagslisten sind: %1.</translation>
    </message>
    <message>
        <source>Not asked further after a failure: %1. The other sources&apos; phrases are in the table.</source>
        <translation>Nach einem Fehler nicht weiter gefragt: %1. Die Begriffe der anderen Quellen stehen in der Tabelle.</translation>
    </message>
    <message>
        <source>Phrases longer than 1 KiB skipped: %1.</source>
        <translation>Phrasen über 1 KiB übersprungen: %1.</translation>
    </message>
</context>
<context>
    <name>zanthe::VolumeRun</name>
    <message>
        <source>%1 gave no volume for %2 of %3 keywords</source>
        <translation>%1 gab für %2 von %3 Keywords kein Suchvolumen</translation>
    </message>
    <message>
        <source>%1 items of its answers were refused (a keyword not asked, or no keyword)</source>
        <translation>%1 Einträge seiner Antworten wurden abgelehnt (ein nicht gefragtes Keyword oder keines)</translation>
    </message>
    <message>
        <source>Gather Volumes stopped at request %1 of %2: %3. %4 of the %5 keywords asked have their volume; Gather Volumes again asks only the rest.</source>
        <translation>Die Suchvolumen-Abfrage endete bei Anfrage %1 von %2: %3. %4 der %5 gefragten Keywords haben ihr Suchvolumen; eine neue Abfrage fragt nur den Rest.</translation>
    </message>
    <message>
        <source>Ask %1 for the volume of %2 keywords in %3 requests?</source>
        <translation>%1 nach dem Suchvolumen von %2 Keywords in %3 Anfragen fragen?</translation>
    </message>
    <message>
        <source>No volume: the answer of %1 does not hold this keyword</source>
        <translation>Kein Suchvolumen: Die Antwort von %1 enthält dieses Keyword nicht</translation>
    </message>
    <message>
        <source>No volume in the answer: %1</source>
        <translation>Kein Suchvolumen in der Antwort: %1</translation>
    </message>
    <message>
        <source>Not asked: the run ended before this row</source>
        <translation>Nicht abgefragt: Der Lauf endete vor dieser Zeile</translation>
    </message>
</context>
<context>
    <name>zanthe::ZantheApplication</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Error report</source>
        <translation>Fehlerbericht</translation>
    </message>
    <message>
        <source>An unexpected error stopped the last action:

%1

The program goes on; your table is unchanged since then.</source>
        <translation>Ein unerwarteter Fehler hat die letzte Aktion abgebrochen:

%1

Das Programm läuft weiter; Ihre Tabelle ist seitdem unverändert.</translation>
    </message>
</context>
</TS>
