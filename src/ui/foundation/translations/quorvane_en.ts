<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>Wording</name>
    <message>
        <source>Zéro Ko</source>
        <translation>Zero kB</translation>
    </message>
    <message>
        <source>1 octet</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%1 octets</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 Ko</source>
        <translation>%1 kB</translation>
    </message>
    <message>
        <source>%1 Mo</source>
        <translation>%1 MB</translation>
    </message>
    <message>
        <source>%1 Go</source>
        <translation>%1 GB</translation>
    </message>
    <message>
        <source>%1 To</source>
        <translation>%1 TB</translation>
    </message>
    <message>
        <source>%1 Po</source>
        <translation>%1 PB</translation>
    </message>
    <message>
        <source>%1&#xa0;Go</source>
        <translation>%1&#xa0;GB</translation>
    </message>
    <message>
        <source>1 élément</source>
        <translation>1 item</translation>
    </message>
    <message>
        <source>%1 éléments</source>
        <translation>%1 items</translation>
    </message>
    <message>
        <source>1 rangement</source>
        <translation>1 tidy-up</translation>
    </message>
    <message>
        <source>%1 rangements</source>
        <translation>%1 tidy-ups</translation>
    </message>
    <message>
        <source>1 renommage</source>
        <translation>1 rename</translation>
    </message>
    <message>
        <source>%1 renommages</source>
        <translation>%1 renames</translation>
    </message>
    <message>
        <source>Aujourd&apos;hui, %1</source>
        <translation>Today, %1</translation>
    </message>
    <message>
        <source>Hier, %1</source>
        <translation>Yesterday, %1</translation>
    </message>
    <message>
        <source>Ouvert %1</source>
        <translation>Opened %1</translation>
    </message>
    <message>
        <source>Arrivé %1</source>
        <translation>Arrived %1</translation>
    </message>
</context>
</TS>
