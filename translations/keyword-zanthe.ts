<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>zanthe::AddKeywordsDialog</name>
    <message>
        <source>Enter Keyword(s)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please type keyword(s) Eg: golf, soccer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keywords to add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Or add a file with a keyword list (one group of keywords per line):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyword list file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Browse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select only one way to add keywords.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a valid file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::CountRun</name>
    <message>
        <source>Gather Data stopped at row %1 of %2: %3. %4 of the rows have all their counts; Gather Data again asks only the rest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 showed no count on %2 of %3 pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>; its page may have changed (see docs/services.md).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No count on the page: the markers were not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not asked: the run ended before this row</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No count in the answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::CsvExport</name>
    <message>
        <source>only %1 of %2 bytes could be written (%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved 1 row to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saved %1 rows to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read 1 row from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read %1 rows from %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the save was stopped</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::Entry</name>
    <message>
        <source>Keyword research: suggestions, search counts and a table to sort and save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The services file to read (default: ~/.config/keyword-zanthe/services.ini, else the one beside the program).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::FileChooser</name>
    <message>
        <source>The name is too long for the file system: it has %1 bytes, and a file name here holds at most %2. Choose a shorter name.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::ImageView</name>
    <message>
        <source>Loading image...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The image could not be loaded.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordFile</name>
    <message>
        <source>line %1 is longer than 1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1 holds a NUL byte</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableActions</name>
    <message>
        <source>Sorting %1 rows by %2 (%3 stops)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The sort was stopped: the table keeps its order.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableModel</name>
    <message>
        <source>Item count</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Searches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Total: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0 item listed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CPC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Competition</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result links of %1:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::KeywordTableView</name>
    <message>
        <source>Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove duplicate keywords…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather Data for the highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search %1 for this keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the 1 highlighted keyword?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the %1 highlighted keywords?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no duplicate keywords.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove 1 duplicate keyword? The first row of each keyword stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove %1 duplicate keywords? The first row of each keyword stays.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 duplicate keyword removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 duplicate keywords removed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untick highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sort by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather Volumes for the highlighted rows</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::MainKeywordDialog</name>
    <message>
        <source>Main Keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please type the main keyword(s) Eg: golf, soccer:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please add a Main Keyword.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::MainWindow</name>
    <message>
        <source>Gather Data</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Keyword: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keyword Zanthe</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main Keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add Keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check Updates</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make Money</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Selection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Selected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Main keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page download progress</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1; during the run: Stop (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unsaved results are not protected: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure do you want to delete the selected keywords?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure do you want to delete all?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The results file %1 could not be read: %2. Your table is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyword list %1 could not be read: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table holds %1 keywords. Add the list after them? (No replaces them.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The keyword list %1 is too large to import: there is not enough memory. Your table is unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have any data to save.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CSV for Excel (*.csv)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tab-separated text (*.tsv *.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file %1 could not be saved: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The updater module is missing. Please reinstall again the current version!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>To update your software the application will close to
<byte value="xd"/>replace some files. Do you want to update now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the results before closing?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Getting URL: %1...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You need add keywords to gather data from search engines.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask only the %1 rows that are missing counts? (No asks every row again.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Waiting %1 s before the next request…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a main keyword before gather keywords.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong password. Do you want try again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>security image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>waiting for the service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tick every row: a check mark on each</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untick every row: no check mark left</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the ticked rows (those with a check mark)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This copy was installed with the system&apos;s packages: updates come with the system&apos;s package manager.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The services file %1 does not exist; the built-in values are used.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Services read from %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The table shows %1 of its %2 rows. Save only the rows shown? (No saves all rows.)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyword is shown: the filter hides every row.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Saving %1 rows to %2 (%3 stops)...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The save was stopped: %1 is as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading the unsaved keywords of the last session...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No volume service is set up: add a [Volume NAME] section to services.ini (see docs/services.md).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No keyword to ask: Gather Volumes asks only rows whose Searches are empty.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::MessageBox</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::PageFetcher</name>
    <message>
        <source>%1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Only http and https addresses are fetched.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection ended before the whole page arrived.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection ended after %1 of %2 announced bytes.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page is larger than the %1 limit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing arrived for %1 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped before the whole page arrived.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page could not be written: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Too many redirects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redirected from https to http</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s answer is not valid HTTP.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server&apos;s answer is not valid HTTP: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page did not arrive within %1 seconds.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page&apos;s content coding could not be decoded: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The server answered %1 %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Host not found</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection refused</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The connection timed out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The secure connection could not be set up: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy failed: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Network error %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown coding &quot;%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>more than %1 codings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page arrived incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The fetch could not be made: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The proxy failed: the connection ended before the whole page arrived.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::RecoveryKeeper</name>
    <message>
        <source>there is no cache folder (neither HOME nor XDG_CACHE_HOME is set)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>this window keeps no recovery copy: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the recovery copy could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be written: %2
Save the results to keep them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 can be neither read nor moved aside</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recovery copy %1 could not be read (%2), nor moved aside (%3). It is left as it is, and this session keeps no recovery copy.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The recovery copy of the last session could not be read: %1.
It was kept as %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the %1 keywords that were not saved last time?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the declined copy %1 could not be moved aside: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to restore it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its change log is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last change to them could not be read (the copy&apos;s change log is damaged): they are as they were before it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The last %1 changes to them could not be read (the copy&apos;s change log is damaged): they are as they were before them.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::RecoveryStore</name>
    <message>
        <source>it is not a recovery copy of this program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it ends early</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its contents do not match its checksum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its main keyword is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its row count is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds fewer rows than it states</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>row %1 of %2 is damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it holds more than its rows</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its change log does not fit its rows at batch %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is a folder, not a lock file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>another running copy of the program keeps its recovery copy in %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the lock file in %1 cannot be made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is not a regular file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it would need about %1 MiB of memory to restore, more than the %2 MiB this program can have</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory to restore it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the recovery folder is not open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no recovery copy to add to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it states more rows than a table can hold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be opened: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk holding the recovery copy is full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the recovery copy could not be written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a copy of the program on another machine (%1) keeps its recovery copy in %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its columns are damaged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its result links are damaged</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::RequestQueue</name>
    <message>
        <source>asked once</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>asked %1 times</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed (%2; %3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 asked to wait %2 s (%3)…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed (%2); asking again in %3 s…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process completed sucessfull!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Process aborted!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection error, check if you are connected and url exists.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::ResultsFile</name>
    <message>
        <source>a quoted field is not closed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text follows a closing quote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line 1: it does not start with the header of a results file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the line is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it has %1 fields where %2 are expected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its number &quot;%1&quot; is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>its %1 count &quot;%2&quot; is not a number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>a field is longer than 1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::ScratchFile</name>
    <message>
        <source>Cannot write the scratch file %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cannot create the folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder is not the user&apos;s own</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no such folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the scratch file %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> nor </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create the scratch file %1 (%2).</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot read %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped while %1 was read</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::SearchTypeDialog</name>
    <message>
        <source>Select Search Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Precise Search Eg: &quot;golf clubs&quot; Should appear the word in the same order.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Precise Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Broad Search Eg: golf clubs, any word no matther the order or position in the text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Broad Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::SecurityImageDialog</name>
    <message>
        <source>Security image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter the characters in the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Characters in the image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ok</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please enter a password.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::SuggestionRun</name>
    <message>
        <source>The suggestion service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped the answer for &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped answers that are not suggestion lists, for %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather Keywords stopped at request %1 of %2: %3. The %4 phrases found so far are in the table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No suggestions on the page: its results table was not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped the answer of %1 for &quot;%2&quot;: %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sources: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 failed (%2); the other sources go on.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 for %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skipped answers that are not suggestion lists: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not asked further after a failure: %1. The other sources&apos; phrases are in the table.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Phrases longer than 1 KiB skipped: %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::VolumeRun</name>
    <message>
        <source>%1 gave no volume for %2 of %3 keywords</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items of its answers were refused (a keyword not asked, or no keyword)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gather Volumes stopped at request %1 of %2: %3. %4 of the %5 keywords asked have their volume; Gather Volumes again asks only the rest.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ask %1 for the volume of %2 keywords in %3 requests?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No volume: the answer of %1 does not hold this keyword</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No volume in the answer: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not asked: the run ended before this row</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>zanthe::ZantheApplication</name>
    <message>
        <source>Unknown error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An unexpected error stopped the last action:

%1

The program goes on; your table is unchanged since then.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
