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
    <name>zanthe::KeywordTableView</name>
    <message>
        <source>Keywords</source>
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
        <source>Item count</source>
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
</TS>
