<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="fr">
<context>
    <name>ActionTemplate</name>
    <message>
        <source>Captures d'écran</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>Factures</source>
        <translation>Invoices</translation>
    </message>
    <message>
        <source>facture</source>
        <extracomment>Mot cherché dans le nom des factures, en minuscules</extracomment>
        <translation>invoice</translation>
    </message>
    <message>
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message>
        <source>Vidéos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>« %1 » dans le nom, vers %2</source>
        <translation>“%1” in the name, to %2</translation>
    </message>
    <message>
        <source>Vers %1</source>
        <translation>To %1</translation>
    </message>
</context>
<context>
    <name>CommandMatcher</name>
    <message>
        <source>Range par catégorie</source>
        <translation>Sort by category</translation>
    </message>
    <message>
        <source>Range par mois</source>
        <translation>Sort by month</translation>
    </message>
    <message>
        <source>Mets à trier ce qui traîne</source>
        <translation>Set aside what's lying around</translation>
    </message>
    <message>
        <source>Regroupe par sujet</source>
        <translation>Group by topic</translation>
    </message>
    <message>
        <source>Range dans mes dossiers</source>
        <translation>Put them in my folders</translation>
    </message>
    <message>
        <source>Vire les doublons</source>
        <translation>Remove the duplicates</translation>
    </message>
    <message>
        <source>Fais le ménage</source>
        <translation>Clean up</translation>
    </message>
    <message>
        <source>Renomme d'après le contenu</source>
        <translation>Rename from the content</translation>
    </message>
    <message>
        <source>Convertis les photos en JPG</source>
        <translation>Convert the photos to JPG</translation>
    </message>
</context>
<context>
    <name>PetalAction</name>
    <message>
        <source>Par catégorie</source>
        <translation>By category</translation>
    </message>
    <message>
        <source>Images, documents, vidéos…</source>
        <translation>Images, documents, videos…</translation>
    </message>
    <message>
        <source>Par date</source>
        <translation>By date</translation>
    </message>
    <message>
        <source>Un dossier par mois</source>
        <translation>One folder per month</translation>
    </message>
    <message>
        <source>À trier</source>
        <translation>To sort</translation>
    </message>
    <message>
        <source>Ce qui dort depuis 30 jours</source>
        <translation>Untouched for 30 days</translation>
    </message>
    <message>
        <source>Par sujet</source>
        <translation>By subject</translation>
    </message>
    <message>
        <source>Après la V1 : son pétale reste grisé</source>
        <translation>After V1: its petal stays greyed</translation>
    </message>
    <message>
        <source>Comme d'habitude</source>
        <translation>As usual</translation>
    </message>
    <message>
        <source>Dans tes dossiers</source>
        <translation>Into your folders</translation>
    </message>
    <message>
        <source>Doublons</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>Fichiers identiques</source>
        <translation>Identical files</translation>
    </message>
    <message>
        <source>Nettoyer</source>
        <translation>Clean up</translation>
    </message>
    <message>
        <source>Installeurs, doublons</source>
        <translation>Installers, duplicates</translation>
    </message>
    <message>
        <source>Renommer</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>D'après le contenu</source>
        <translation>From the content</translation>
    </message>
    <message>
        <source>Extensions</source>
        <translation>Extensions</translation>
    </message>
    <message>
        <source>Convertir, compresser</source>
        <translation>Convert, compress</translation>
    </message>
</context>
<context>
    <name>PetalColor</name>
    <message>
        <source>Lagon</source>
        <translation>Lagoon</translation>
    </message>
    <message>
        <source>Bleu</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>Violet</source>
        <translation>Violet</translation>
    </message>
    <message>
        <source>Rose</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Rouge</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Jaune</source>
        <translation>Yellow</translation>
    </message>
    <message>
        <source>Vert</source>
        <translation>Green</translation>
    </message>
</context>
<context>
    <name>PetalLayout</name>
    <message>
        <source>Action supprimée</source>
        <translation>Deleted action</translation>
    </message>
    <message>
        <source>Vers %1</source>
        <translation>To %1</translation>
    </message>
    <message>
        <source>Dossier introuvable</source>
        <translation>Folder not found</translation>
    </message>
    <message>
        <source>Arrive après la V1</source>
        <translation>Coming after V1</translation>
    </message>
</context>
<context>
    <name>PetalSymbols</name>
    <message>
        <source>Dossiers et documents</source>
        <translation>Folders and documents</translation>
    </message>
    <message>
        <source>Travail et argent</source>
        <translation>Work and money</translation>
    </message>
    <message>
        <source>Photos, musique et vidéo</source>
        <translation>Photos, music and video</translation>
    </message>
    <message>
        <source>Maison et voyage</source>
        <translation>Home and travel</translation>
    </message>
    <message>
        <source>Rangement</source>
        <translation>Tidying</translation>
    </message>
</context>
<context>
    <name>PetalView</name>
    <message>
        <source>%1, touche %2</source>
        <translation>%1, key %2</translation>
    </message>
</context>
<context>
    <name>RosaceCenterView</name>
    <message>
        <source>Rechercher ou écrire une commande</source>
        <translation>Search or type a command</translation>
    </message>
    <message>
        <source>Rechercher</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>RosaceModel</name>
    <message>
        <source>Analyse de la sélection…</source>
        <translation>Analysing the selection…</translation>
    </message>
</context>
<context>
    <name>RosacePetal</name>
    <message>
        <source>Rien à proposer ici</source>
        <translation>Nothing to suggest here</translation>
    </message>
</context>
<context>
    <name>SiblingName</name>
    <message>
        <source>%1 (pages)</source>
        <translation>%1 (pages)</translation>
    </message>
    <message>
        <source>%1 (feuilles)</source>
        <translation>%1 (sheets)</translation>
    </message>
    <message>
        <source>%1 (compressée)</source>
        <translation>%1 (compressed)</translation>
    </message>
    <message>
        <source>%1-son</source>
        <translation>%1-audio</translation>
    </message>
</context>
<context>
    <name>SpreadsheetConversion</name>
    <message>
        <source>Feuille %1</source>
        <translation>Sheet %1</translation>
    </message>
</context>
<context>
    <name>ToastContent</name>
    <message>
        <source>Aucun élément n'a pu être déplacé.</source>
        <translation>No item could be moved.</translation>
    </message>
    <message>
        <source>nom trop long pour le disque</source>
        <translation>name too long for the disk</translation>
    </message>
    <message>
        <source>disque plein</source>
        <translation>disk full</translation>
    </message>
    <message>
        <source>disque en lecture seule</source>
        <translation>read-only disk</translation>
    </message>
    <message>
        <source>erreur de lecture ou d'écriture du disque</source>
        <translation>the disk could not be read or written</translation>
    </message>
    <message>
        <source>élément en cours d'utilisation</source>
        <translation>item in use</translation>
    </message>
    <message>
        <source>image illisible</source>
        <translation>unreadable image</translation>
    </message>
    <message>
        <source>copie impossible à créer</source>
        <translation>the copy could not be created</translation>
    </message>
    <message>
        <source>copie impossible à terminer</source>
        <translation>the copy could not be finished</translation>
    </message>
    <message>
        <source>document illisible</source>
        <translation>unreadable document</translation>
    </message>
    <message>
        <source>PDF illisible</source>
        <translation>unreadable PDF</translation>
    </message>
    <message>
        <source>page du PDF impossible à dessiner</source>
        <translation>a PDF page could not be drawn</translation>
    </message>
    <message>
        <source>outil de conversion vidéo absent</source>
        <translation>video conversion tool missing</translation>
    </message>
    <message>
        <source>échec de la conversion vidéo</source>
        <translation>the video conversion failed</translation>
    </message>
    <message>
        <source>classeur illisible</source>
        <translation>unreadable workbook</translation>
    </message>
    <message>
        <source>décodeur d'images absent</source>
        <translation>image decoder missing</translation>
    </message>
    <message>
        <source>Cause : %1.</source>
        <translation>Reason: %1.</translation>
    </message>
    <message>
        <source>Causes : %1.</source>
        <translation>Reasons: %1.</translation>
    </message>
    <message>
        <source>élément introuvable</source>
        <translation>item not found</translation>
    </message>
    <message>
        <source>un élément porte déjà son nom</source>
        <translation>an item already has its name</translation>
    </message>
    <message>
        <source>accès refusé par le système</source>
        <translation>access refused by the system</translation>
    </message>
    <message>
        <source>copié, mais resté aussi à sa place</source>
        <translation>copied, but also left in its place</translation>
    </message>
    <message>
        <source>déjà assez léger</source>
        <translation>already light enough</translation>
    </message>
    <message>
        <source>arrêté</source>
        <translation>stopped</translation>
    </message>
    <message>
        <source>ce n'est plus le genre d'élément que montrait l'aperçu</source>
        <translation>no longer the kind of item the preview showed</translation>
    </message>
    <message>
        <source>erreur du système (code %1)</source>
        <translation>system error (code %1)</translation>
    </message>
    <message>
        <source>Rangement annulé en partie, %1</source>
        <translation>Tidy partly undone, %1</translation>
    </message>
    <message>
        <source>Rangement annulé, %1</source>
        <translation>Tidy undone, %1</translation>
    </message>
    <message>
        <source>Rangement annulé</source>
        <translation>Tidy undone</translation>
    </message>
    <message>
        <source>Ce fichier est déjà assez léger : aucune copie créée</source>
        <translation>This file is already light enough: no copy created</translation>
    </message>
    <message>
        <source>Ces %1 fichiers sont déjà assez légers : aucune copie créée</source>
        <translation>These %1 files are already light enough: no copy created</translation>
    </message>
    <message>
        <source>Une annulation est en cours : attends qu'elle se termine.</source>
        <translation>An undo is in progress: wait for it to finish.</translation>
    </message>
    <message>
        <source>Un rangement est en cours : attends qu'il se termine.</source>
        <translation>A tidy is in progress: wait for it to finish.</translation>
    </message>
    <message>
        <source>Quorvane AI est prêt : tes photos, sons et vidéos peuvent être renommés</source>
        <translation>Quorvane AI is ready: your photos, sounds and videos can be renamed</translation>
    </message>
    <message>
        <source>Le téléchargement de Quorvane AI s'est arrêté</source>
        <translation>The Quorvane AI download stopped</translation>
    </message>
</context>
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
        <source>%1 Go</source>
        <translation>%1 GB</translation>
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
        <source>Aujourd'hui, %1</source>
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
    <message>
        <source>Les documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Les captures</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>Les images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Les vidéos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Les fichiers audio</source>
        <translation>Audio files</translation>
    </message>
    <message>
        <source>Les archives</source>
        <translation>Archives</translation>
    </message>
    <message>
        <source>Les installeurs</source>
        <translation>Installers</translation>
    </message>
    <message>
        <source>Les autres fichiers</source>
        <translation>Other files</translation>
    </message>
    <message>
        <source>1 élément sélectionné</source>
        <translation>1 selected item</translation>
    </message>
    <message>
        <source>%1 éléments sélectionnés</source>
        <translation>%1 selected items</translation>
    </message>
    <message>
        <source>Lecture du contenu, %1 sur %2</source>
        <translation>Reading content, %1 of %2</translation>
    </message>
    <message>
        <source>1 déplacement</source>
        <translation>1 move</translation>
    </message>
    <message>
        <source>%1 déplacements</source>
        <translation>%1 moves</translation>
    </message>
    <message>
        <source>1 copie</source>
        <translation>1 copy</translation>
    </message>
    <message>
        <source>%1 copies</source>
        <translation>%1 copies</translation>
    </message>
    <message>
        <source>%1 à la corbeille</source>
        <translation>%1 to the Trash</translation>
    </message>
    <message>
        <source>%1 à télécharger, %2</source>
        <translation>%1 to download, %2</translation>
    </message>
    <message>
        <source>1 ignoré</source>
        <translation>1 skipped</translation>
    </message>
    <message>
        <source>%1 ignorés</source>
        <translation>%1 skipped</translation>
    </message>
    <message>
        <source>%1 à vérifier</source>
        <translation>%1 to check</translation>
    </message>
    <message>
        <source>Sera téléchargé · %1</source>
        <translation>Will be downloaded · %1</translation>
    </message>
    <message>
        <source>Sera téléchargé (%1) et ne sera plus dans le cloud.</source>
        <translation>Will be downloaded (%1) and will no longer be in the cloud.</translation>
    </message>
    <message>
        <source>Sera téléchargé (%1) et ne sera plus dans %2.</source>
        <translation>Will be downloaded (%1) and will no longer be in %2.</translation>
    </message>
    <message>
        <source>Un plan range %1 fichiers au plus.</source>
        <translation>A plan tidies %1 files at most.</translation>
    </message>
    <message>
        <source>Le suivant reste en place.</source>
        <translation>The next one stays where it is.</translation>
    </message>
    <message>
        <source>Les %1 suivants restent en place.</source>
        <translation>The next %1 stay where they are.</translation>
    </message>
    <message>
        <source>Sûr</source>
        <translation>Sure</translation>
    </message>
    <message>
        <source>Probable</source>
        <translation>Likely</translation>
    </message>
    <message>
        <source>À vérifier</source>
        <translation>To check</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI peut nommer cette photo.</source>
        <translation>The Quorvane AI photos and sounds option can name this photo.</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI peut nommer ce son.</source>
        <translation>The Quorvane AI photos and sounds option can name this sound.</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI peut nommer ces %1 photos.</source>
        <translation>The Quorvane AI photos and sounds option can name these %1 photos.</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI peut nommer ces %1 sons.</source>
        <translation>The Quorvane AI photos and sounds option can name these %1 sounds.</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI peut nommer ces %1 fichiers.</source>
        <translation>The Quorvane AI photos and sounds option can name these %1 files.</translation>
    </message>
    <message>
        <source>Rangement en cours, %1 sur %2</source>
        <translation>Tidying, %1 of %2</translation>
    </message>
    <message>
        <source>1 élément rangé</source>
        <translation>1 item tidied</translation>
    </message>
    <message>
        <source>%1 éléments rangés</source>
        <translation>%1 items tidied</translation>
    </message>
    <message>
        <source>1 élément mis à la corbeille</source>
        <translation>1 item moved to the Trash</translation>
    </message>
    <message>
        <source>%1 éléments mis à la corbeille</source>
        <translation>%1 items moved to the Trash</translation>
    </message>
    <message>
        <source>1 élément remis en place</source>
        <translation>1 item put back</translation>
    </message>
    <message>
        <source>%1 éléments remis en place</source>
        <translation>%1 items put back</translation>
    </message>
    <message>
        <source>1 copie créée</source>
        <translation>1 copy created</translation>
    </message>
    <message>
        <source>%1 copies créées</source>
        <translation>%1 copies created</translation>
    </message>
    <message>
        <source>1 fichier déjà assez léger laissé tel quel</source>
        <translation>1 file already light enough, left as it was</translation>
    </message>
    <message>
        <source>%1 fichiers déjà assez légers laissés tels quels</source>
        <translation>%1 files already light enough, left as they were</translation>
    </message>
    <message>
        <source>1 fichier renommé</source>
        <translation>1 file renamed</translation>
    </message>
    <message>
        <source>%1 fichiers renommés</source>
        <translation>%1 files renamed</translation>
    </message>
    <message>
        <source>1 n'a pas pu être déplacé</source>
        <translation>1 could not be moved</translation>
    </message>
    <message>
        <source>%1 n'ont pas pu être déplacés</source>
        <translation>%1 could not be moved</translation>
    </message>
    <message>
        <source>1 n'a pas pu revenir</source>
        <translation>1 could not come back</translation>
    </message>
    <message>
        <source>%1 n'ont pas pu revenir</source>
        <translation>%1 could not come back</translation>
    </message>
    <message>
        <source>Rangement arrêté, 1 élément rangé sur %1</source>
        <translation>Tidying stopped, 1 item tidied of %1</translation>
    </message>
    <message>
        <source>Rangement arrêté, %1 éléments rangés sur %2</source>
        <translation>Tidying stopped, %1 items tidied of %2</translation>
    </message>
    <message>
        <source>1 élément n'a pas pu être déplacé.</source>
        <translation>1 item could not be moved.</translation>
    </message>
    <message>
        <source>%1 éléments n'ont pas pu être déplacés.</source>
        <translation>%1 items could not be moved.</translation>
    </message>
    <message>
        <source>L'autre est rangé.</source>
        <translation>The other one is tidied.</translation>
    </message>
    <message>
        <source>Les %1 autres sont rangés.</source>
        <translation>The other %1 are tidied.</translation>
    </message>
    <message>
        <source>1 fichier a bougé depuis</source>
        <translation>1 file has moved since</translation>
    </message>
    <message>
        <source>%1 fichiers ont bougé depuis</source>
        <translation>%1 files have moved since</translation>
    </message>
    <message>
        <source>« %1 » a été modifié depuis le rangement.</source>
        <translation>“%1” has been modified since the tidy-up.</translation>
    </message>
    <message>
        <source>%1 fichiers ont été modifiés depuis le rangement.</source>
        <translation>%1 files have been modified since the tidy-up.</translation>
    </message>
    <message>
        <source>Cherche des fichiers, puis choisis quoi en faire</source>
        <translation>Search for files, then choose what to do with them</translation>
    </message>
    <message>
        <source>1 fichier trouvé</source>
        <translation>1 file found</translation>
    </message>
    <message>
        <source>%1 fichiers trouvés</source>
        <translation>%1 files found</translation>
    </message>
    <message>
        <source>1 fichier trouvé dans %1 dossiers</source>
        <translation>1 file found in %1 folders</translation>
    </message>
    <message>
        <source>%1 fichiers trouvés dans %2 dossiers</source>
        <translation>%1 files found in %2 folders</translation>
    </message>
    <message>
        <source>Voir le résultat</source>
        <translation>See the result</translation>
    </message>
    <message>
        <source>Voir les %1 résultats</source>
        <translation>See the %1 results</translation>
    </message>
    <message>
        <source>Agir sur le fichier</source>
        <translation>Act on the file</translation>
    </message>
    <message>
        <source>Agir sur les %1 fichiers</source>
        <translation>Act on the %1 files</translation>
    </message>
    <message>
        <source>Agir sur le fichier dont le nom contient « %1 »</source>
        <translation>Act on the file whose name contains “%1”</translation>
    </message>
    <message>
        <source>Agir sur les %1 fichiers dont le nom contient « %2 »</source>
        <translation>Act on the %1 files whose name contains “%2”</translation>
    </message>
    <message>
        <source>Agir sur le fichier où « %1 » est dans le texte</source>
        <translation>Act on the file with “%1” in its text</translation>
    </message>
    <message>
        <source>Agir sur les %1 fichiers où « %2 » est dans le texte</source>
        <translation>Act on the %1 files with “%2” in their text</translation>
    </message>
    <message>
        <source>dans le texte</source>
        <translation>in the text</translation>
    </message>
    <message>
        <source>dans le nom</source>
        <translation>in the name</translation>
    </message>
    <message>
        <source>Que faire du fichier choisi ?</source>
        <translation>What to do with the chosen file?</translation>
    </message>
    <message>
        <source>Coche des fichiers pour agir</source>
        <translation>Check files to act</translation>
    </message>
    <message>
        <source>Que faire des %1 fichiers choisis ?</source>
        <translation>What to do with the %1 chosen files?</translation>
    </message>
    <message>
        <source>sur 1 trouvé</source>
        <translation>of 1 found</translation>
    </message>
    <message>
        <source>sur %1 trouvés</source>
        <translation>of %1 found</translation>
    </message>
    <message>
        <source>Aucun dossier</source>
        <translation>No folder</translation>
    </message>
    <message>
        <source>1 dossier</source>
        <translation>1 folder</translation>
    </message>
    <message>
        <source>%1 dossiers</source>
        <translation>%1 folders</translation>
    </message>
    <message>
        <source>Clique sur la touche pour en choisir un autre. Marche depuis n'importe quelle app.</source>
        <translation>Click the key to choose another one. Works from any app.</translation>
    </message>
    <message>
        <source>Ouvre la fenêtre de recherche, depuis n'importe quelle app. Clique sur la touche pour la changer.</source>
        <translation>Opens the search window, from any app. Click the key to change it.</translation>
    </message>
    <message>
        <source>Les actions que tu utilises, jamais tes fichiers.</source>
        <translation>The actions you use, never your files.</translation>
    </message>
    <message>
        <source>Les erreurs de Quorvane, pour les corriger vite.</source>
        <translation>Quorvane's errors, to fix them quickly.</translation>
    </message>
    <message>
        <source>Nomme tes photos d'après ce qu'elles montrent, comprend les sons et les vidéos dans plus de 35 langues, et renomme tes fichiers d'après leur contenu.</source>
        <translation>Names your photos after what they show, understands sounds and videos in more than 35 languages, and renames your files after their content.</translation>
    </message>
    <message>
        <source>Vérification du fichier</source>
        <translation>Checking the file</translation>
    </message>
    <message>
        <source>%1 est déjà pris par une autre app. Choisis-en un autre.</source>
        <translation>%1 is already taken by another app. Choose another one.</translation>
    </message>
    <message>
        <source>%1 ouvre déjà « %2 ». Choisis-en un autre.</source>
        <translation>%1 already opens “%2”. Choose another one.</translation>
    </message>
    <message>
        <source>Chercher des fichiers</source>
        <translation>Search files</translation>
    </message>
    <message>
        <source>%1 ouvre déjà la rosace. Choisis-en un autre.</source>
        <translation>%1 already opens the rosette. Choose another one.</translation>
    </message>
    <message>
        <source>%1 est déjà pris par une autre app : Quorvane utilise %2. Tu peux en choisir un autre.</source>
        <translation>%1 is already taken by another app: Quorvane uses %2. You can choose another one.</translation>
    </message>
    <message>
        <source>Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.</source>
        <translation>Add Ctrl or Alt: without them, the combination would take an app's.</translation>
    </message>
    <message>
        <source>Le système se sert déjà de cette combinaison. Choisis-en une autre.</source>
        <translation>The system already uses this combination. Choose another one.</translation>
    </message>
    <message>
        <source>Cette touche sert déjà partout. Choisis-en une autre.</source>
        <translation>This key is already used everywhere. Choose another one.</translation>
    </message>
    <message>
        <source>Ce bureau ne prête pas de raccourci global à Quorvane. Associe « %1 » à une touche dans les réglages de raccourcis du bureau.</source>
        <translation>This desktop does not lend Quorvane a global shortcut. Bind “%1” to a key in the desktop's shortcut settings.</translation>
    </message>
    <message>
        <source>Langue de l'ordinateur</source>
        <translation>Computer's language</translation>
    </message>
    <message>
        <source>Langue de l'ordinateur (%1)</source>
        <translation>Computer's language (%1)</translation>
    </message>
    <message>
        <source>Quorvane reste en %1, quelle que soit la langue de l'ordinateur.</source>
        <translation>Quorvane stays in %1, whatever the computer's language.</translation>
    </message>
    <message>
        <source>Quorvane suit la langue de ton ordinateur.</source>
        <translation>Quorvane follows your computer's language.</translation>
    </message>
    <message>
        <source>Quorvane passera en %1 au prochain lancement.</source>
        <translation>Quorvane will switch to %1 the next time it starts.</translation>
    </message>
    <message>
        <source>Quorvane suivra la langue de ton ordinateur, %1, au prochain lancement.</source>
        <translation>Quorvane will follow your computer's language, %1, the next time it starts.</translation>
    </message>
    <message>
        <source>Le système n'a pas pu changer ce réglage.</source>
        <translation>The system could not change this setting.</translation>
    </message>
    <message>
        <source>Le système le bloque : autorise Quorvane dans les Paramètres.</source>
        <translation>The system blocks it: allow Quorvane in Settings.</translation>
    </message>
    <message>
        <source>L'app reste dans la zone de notification.</source>
        <translation>The app stays in the notification area.</translation>
    </message>
    <message>
        <source>Pour savoir où ajouter « Ranger avec Quorvane ».</source>
        <translation>To know where to add “Ranger avec Quorvane”.</translation>
    </message>
    <message>
        <source>Refusé. La rosace ne voit pas ta sélection ; tu peux changer d'avis.</source>
        <translation>Refused. The rosette cannot see your selection; you can change your mind.</translation>
    </message>
    <message>
        <source>Aucun gestionnaire de fichiers connu : Nautilus, Dolphin, Nemo, Caja ou Thunar.</source>
        <translation>No file manager we know: Nautilus, Dolphin, Nemo, Caja or Thunar.</translation>
    </message>
    <message>
        <source>%1 % · %2 sur %3</source>
        <translation>%1% · %2 of %3</translation>
    </message>
    <message>
        <source>Il manque %1 sur ton disque. Libère de la place, puis réessaie.</source>
        <translation>Your disk lacks %1. Free some space, then try again.</translation>
    </message>
    <message>
        <source>Il manque %1 sur ton disque. Libère de la place, puis reprends le téléchargement où il en était.</source>
        <translation>Your disk lacks %1. Free some space, then resume the download where it left off.</translation>
    </message>
    <message>
        <source>Le téléchargement s'est arrêté. Il reprendra où il en était.</source>
        <translation>The download stopped. It will resume where it left off.</translation>
    </message>
    <message>
        <source>Le téléchargement s'est arrêté. Il recommencera depuis le début.</source>
        <translation>The download stopped. It will start again from the beginning.</translation>
    </message>
    <message>
        <source>Le fichier reçu était abîmé : il sera téléchargé de nouveau.</source>
        <translation>The file received was damaged: it will be downloaded again.</translation>
    </message>
    <message>
        <source>Pas de connexion au serveur. Le téléchargement reprendra où il en était.</source>
        <translation>No connection to the server. The download will resume where it left off.</translation>
    </message>
    <message>
        <source>Pas de connexion au serveur. Vérifie ta connexion, puis réessaie.</source>
        <translation>No connection to the server. Check your connection, then try again.</translation>
    </message>
    <message>
        <source>Le serveur a refusé d'envoyer le fichier. Réessaie plus tard.</source>
        <translation>The server refused to send the file. Try again later.</translation>
    </message>
    <message>
        <source>Le serveur a refusé d'envoyer le fichier. Reprends plus tard le téléchargement où il en était.</source>
        <translation>The server refused to send the file. Resume the download later where it left off.</translation>
    </message>
    <message>
        <source>Non installé · %1. %2</source>
        <translation>Not installed · %1. %2</translation>
    </message>
    <message>
        <source>Installé · %1. %2</source>
        <translation>Installed · %1. %2</translation>
    </message>
    <message>
        <source>Ton processeur n'a pas %1, dont les modèles de Quorvane AI ont besoin : ils ne peuvent pas fonctionner sur cet ordinateur.</source>
        <translation>Your processor lacks %1, which Quorvane AI's models need: they cannot run on this computer.</translation>
    </message>
    <message>
        <source>Dans une application</source>
        <translation>Inside an application</translation>
    </message>
    <message>
        <source>Dans un dépôt Git</source>
        <translation>Inside a Git repository</translation>
    </message>
    <message>
        <source>Dans un paquet</source>
        <translation>Inside a package</translation>
    </message>
    <message>
        <source>Fichier du système</source>
        <translation>A system file</translation>
    </message>
    <message>
        <source>Fichier spécial du système</source>
        <translation>A special system file</translation>
    </message>
    <message>
        <source>Ne peut pas être rangé</source>
        <translation>Cannot be tidied</translation>
    </message>
    <message>
        <source>Hors du dossier de départ</source>
        <translation>Outside the starting folder</translation>
    </message>
    <message>
        <source>Introuvable</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>Verrouillé</source>
        <translation>Locked</translation>
    </message>
    <message>
        <source>Sélectionné deux fois</source>
        <translation>Selected twice</translation>
    </message>
    <message>
        <source>Dans un dossier déjà déplacé</source>
        <translation>Inside a folder already moved</translation>
    </message>
    <message>
        <source>Un élément porte déjà ce nom</source>
        <translation>An item already has this name</translation>
    </message>
    <message>
        <source>Même destination qu'un autre élément</source>
        <translation>Same destination as another item</translation>
    </message>
    <message>
        <source>La destination n'est pas un dossier</source>
        <translation>The destination is not a folder</translation>
    </message>
    <message>
        <source>Lien qui ne mènerait plus à rien</source>
        <translation>Link that would lead nowhere</translation>
    </message>
    <message>
        <source>Les dossiers ne sont pas rangés</source>
        <translation>Folders are not tidied</translation>
    </message>
    <message>
        <source>Déjà à sa place</source>
        <translation>Already in place</translation>
    </message>
    <message>
        <source>Aucun dossier proposé</source>
        <translation>No folder suggested</translation>
    </message>
    <message>
        <source>Ne correspond pas à l'action</source>
        <translation>Does not match the action</translation>
    </message>
    <message>
        <source>Dossier de l'action introuvable</source>
        <translation>Action's folder not found</translation>
    </message>
    <message>
        <source>Aucun nom trouvé</source>
        <translation>No name found</translation>
    </message>
    <message>
        <source>Pas une image</source>
        <translation>Not an image</translation>
    </message>
    <message>
        <source>Déjà en JPG</source>
        <translation>Already JPG</translation>
    </message>
    <message>
        <source>Déjà dans ce format</source>
        <translation>Already in this format</translation>
    </message>
    <message>
        <source>Pas un document texte</source>
        <translation>Not a text document</translation>
    </message>
    <message>
        <source>Pas un PDF</source>
        <translation>Not a PDF</translation>
    </message>
    <message>
        <source>Pas une vidéo</source>
        <translation>Not a video</translation>
    </message>
    <message>
        <source>Pas un classeur Excel</source>
        <translation>Not an Excel workbook</translation>
    </message>
    <message>
        <source>Déjà assez petite</source>
        <translation>Already small enough</translation>
    </message>
    <message>
        <source>Animée ou à plusieurs pages</source>
        <translation>Animated or with several pages</translation>
    </message>
    <message>
        <source>Format d'image non pris en charge</source>
        <translation>Image format not supported</translation>
    </message>
    <message>
        <source>Resté dans le cloud</source>
        <translation>Left in the cloud</translation>
    </message>
    <message>
        <source>Resté dans le cloud, hors ligne</source>
        <translation>Left in the cloud, offline</translation>
    </message>
    <message>
        <source>Nom illisible (pas de l'UTF-8)</source>
        <translation>Unreadable name (not UTF-8)</translation>
    </message>
    <message>
        <source>→ %1 · créé au premier rangement</source>
        <translation>→ %1 · created at the first tidy-up</translation>
    </message>
    <message>
        <source>Dossier introuvable : %1</source>
        <translation>Folder not found: %1</translation>
    </message>
    <message>
        <source>Tous les fichiers de la sélection</source>
        <translation>All the selected files</translation>
    </message>
    <message>
        <source>Les fichiers</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>dont le nom contient « %1 »</source>
        <translation>whose name contains “%1”</translation>
    </message>
    <message>
        <source>téléchargées depuis %1</source>
        <translation>downloaded from %1</translation>
    </message>
    <message>
        <source>téléchargés depuis %1</source>
        <translation>downloaded from %1</translation>
    </message>
    <message>
        <source>arrivées il y a plus d'un jour</source>
        <translation>that arrived more than a day ago</translation>
    </message>
    <message>
        <source>arrivés il y a plus d'un jour</source>
        <translation>that arrived more than a day ago</translation>
    </message>
    <message>
        <source>arrivées il y a plus de %1 jours</source>
        <translation>that arrived more than %1 days ago</translation>
    </message>
    <message>
        <source>arrivés il y a plus de %1 jours</source>
        <translation>that arrived more than %1 days ago</translation>
    </message>
    <message>
        <source>de plus de %1</source>
        <translation>larger than %1</translation>
    </message>
    <message>
        <source>%1 iront dans %2.</source>
        <translation>%1 will go to %2.</translation>
    </message>
    <message>
        <source>Fichiers trouvés · %1</source>
        <translation>Files found · %1</translation>
    </message>
    <message>
        <source>arrivées depuis plus d'un jour</source>
        <translation>arrived more than a day ago</translation>
    </message>
    <message>
        <source>arrivés depuis plus d'un jour</source>
        <translation>arrived more than a day ago</translation>
    </message>
    <message>
        <source>arrivées depuis plus de %1 jours</source>
        <translation>arrived more than %1 days ago</translation>
    </message>
    <message>
        <source>arrivés depuis plus de %1 jours</source>
        <translation>arrived more than %1 days ago</translation>
    </message>
    <message>
        <source>plus de %1</source>
        <translation>over %1</translation>
    </message>
    <message>
        <source>venues de %1</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>venus de %1</source>
        <translation>from %1</translation>
    </message>
    <message>
        <source>1 fichier</source>
        <translation>1 file</translation>
    </message>
    <message>
        <source>%1 fichiers</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>Aucun fichier de cette sélection ne correspond à « %1 ».</source>
        <translation>No file of this selection matches “%1”.</translation>
    </message>
    <message>
        <source>Le dossier de « %1 » est introuvable : modifie l'action.</source>
        <translation>The folder of “%1” cannot be found: edit the action.</translation>
    </message>
    <message>
        <source>Aucune image à convertir : elles sont déjà en JPG, ou ce ne sont pas des images.</source>
        <translation>No image to convert: they are already JPG, or they are not images.</translation>
    </message>
    <message>
        <source>Aucune image à convertir : elles sont déjà en PNG, ou ce ne sont pas des images.</source>
        <translation>No image to convert: they are already PNG, or they are not images.</translation>
    </message>
    <message>
        <source>Aucune image à convertir : elles sont déjà en HEIC, ou ce ne sont pas des images.</source>
        <translation>No image to convert: they are already HEIC, or they are not images.</translation>
    </message>
    <message>
        <source>Aucune image à mettre en PDF dans cette sélection.</source>
        <translation>No image to put in a PDF in this selection.</translation>
    </message>
    <message>
        <source>Aucune image plus grande que %1 pixels.</source>
        <translation>No image larger than %1 pixels.</translation>
    </message>
    <message>
        <source>Aucun document à convertir : ils sont déjà en %1, ou ce ne sont pas des documents texte.</source>
        <translation>No document to convert: they are already %1, or they are not text documents.</translation>
    </message>
    <message>
        <source>Aucune vidéo à convertir : elles sont déjà dans ce format, ou ce ne sont pas des vidéos.</source>
        <translation>No video to convert: they are already in this format, or they are not videos.</translation>
    </message>
    <message>
        <source>Aucune vidéo dans cette sélection.</source>
        <translation>No video in this selection.</translation>
    </message>
    <message>
        <source>Chaque fichier est déjà dans le dossier de sa catégorie.</source>
        <translation>Every file is already in its category's folder.</translation>
    </message>
    <message>
        <source>Chaque fichier est déjà dans le dossier de son mois.</source>
        <translation>Every file is already in its month's folder.</translation>
    </message>
    <message>
        <source>Chaque fichier est déjà dans un dossier « À trier ».</source>
        <translation>Every file is already in a “To sort” folder.</translation>
    </message>
    <message>
        <source>Aucun doublon dans cette sélection : tous les fichiers sont différents.</source>
        <translation>No duplicates in this selection: all files are different.</translation>
    </message>
    <message>
        <source>Ni installeur ni doublon dans cette sélection.</source>
        <translation>Neither installers nor duplicates in this selection.</translation>
    </message>
    <message>
        <source>Aucun PDF dans cette sélection.</source>
        <translation>No PDF in this selection.</translation>
    </message>
    <message>
        <source>Aucun classeur Excel dans cette sélection.</source>
        <translation>No Excel workbook in this selection.</translation>
    </message>
    <message>
        <source>Aucun fichier ne correspond.</source>
        <translation>No file matches.</translation>
    </message>
    <message>
        <source>Dossier introuvable.</source>
        <translation>Folder not found.</translation>
    </message>
    <message>
        <source>Rien à réduire.</source>
        <translation>Nothing to reduce.</translation>
    </message>
    <message>
        <source>Rien à convertir.</source>
        <translation>Nothing to convert.</translation>
    </message>
    <message>
        <source>Déjà rangé.</source>
        <translation>Already tidy.</translation>
    </message>
    <message>
        <source>Aucun doublon.</source>
        <translation>No duplicates.</translation>
    </message>
    <message>
        <source>Rien à nettoyer.</source>
        <translation>Nothing to clean up.</translation>
    </message>
</context>
<context>
    <name>quorvane::FileCategory</name>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Captures</source>
        <translation>Screenshots</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Vidéos</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Archives</source>
        <translation>Archives</translation>
    </message>
    <message>
        <source>Installeurs</source>
        <translation>Installers</translation>
    </message>
    <message>
        <source>Autres</source>
        <translation>Other</translation>
    </message>
</context>
<context>
    <name>quorvane::ToSort</name>
    <message>
        <source>À trier</source>
        <translation>To sort</translation>
    </message>
</context>
<context>
    <name>quorvane::ProgressToastView</name>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
</context>
<context>
    <name>quorvane::ToastView</name>
    <message>
        <source>Annuler</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Reprendre</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
</context>
<context>
    <name>quorvane::WaitingToastView</name>
    <message>
        <source>Arrêter</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>%1 continue. L'aperçu s'ouvrira à la fin.</source>
        <translation>%1 is still running. The preview will open when it ends.</translation>
    </message>
</context>
<context>
    <name>PlanPreviewContent</name>
    <message>
        <source>%1 dans %2</source>
        <translation>%1 in %2</translation>
    </message>
    <message>
        <source>Corbeille</source>
        <translation>Trash</translation>
    </message>
</context>
<context>
    <name>PreviewGlyphs</name>
    <message>
        <source>Autre disque</source>
        <translation>Other disk</translation>
    </message>
    <message>
        <source>Les fichiers sont copiés sur l'autre disque, puis retirés d'ici. C'est plus long.</source>
        <translation>The files are copied to the other disk, then removed from here. It takes longer.</translation>
    </message>
</context>
<context>
    <name>quorvane::DestinationButton</name>
    <message>
        <source>Choisir un autre dossier</source>
        <translation>Choose another folder</translation>
    </message>
    <message>
        <source>Choisir un autre dossier pour %1</source>
        <translation>Choose another folder for %1</translation>
    </message>
</context>
<context>
    <name>quorvane::GroupHeader</name>
    <message>
        <source>Tout cocher dans %1</source>
        <translation>Check all in %1</translation>
    </message>
    <message>
        <source>, sur un autre disque</source>
        <translation>, on another disk</translation>
    </message>
</context>
<context>
    <name>quorvane::IgnoredHeader</name>
    <message>
        <source>Ignorés</source>
        <translation>Skipped</translation>
    </message>
</context>
<context>
    <name>quorvane::PlanPreviewModel</name>
    <message>
        <source>Aucune opération</source>
        <translation>No operation</translation>
    </message>
    <message>
        <source>Aucune opération cochée</source>
        <translation>No operation checked</translation>
    </message>
</context>
<context>
    <name>quorvane::PlanPreviewView</name>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Valider</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>Plus tard</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Télécharger (%1)</source>
        <translation>Download (%1)</translation>
    </message>
</context>
<context>
    <name>quorvane::PlanRow</name>
    <message>
        <source>%1, renommé en %2</source>
        <translation>%1, renamed to %2</translation>
    </message>
</context>
<context>
    <name>quorvane::SearchResultsView</name>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Tout · %1</source>
        <translation>All · %1</translation>
    </message>
    <message>
        <source>Dans le nom · %1</source>
        <translation>In the name · %1</translation>
    </message>
    <message>
        <source>Dans le texte · %1</source>
        <translation>In the text · %1</translation>
    </message>
    <message>
        <source>Texte non lu sans Tracker</source>
        <translation>Text not read without Tracker</translation>
    </message>
    <message>
        <source>Texte non lu cette fois</source>
        <translation>Text not read this time</translation>
    </message>
    <message>
        <source>Dans le texte · %1 (pas dans %2)</source>
        <translation>In the text · %1 (not in %2)</translation>
    </message>
    <message>
        <source>Recherche</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Chercher dans le nom ou le texte</source>
        <translation>Search names or text</translation>
    </message>
    <message>
        <source>Chercher dans le nom des fichiers : sans Tracker, leur texte n'est pas lu</source>
        <translation>Search file names: without Tracker, their text is not read</translation>
    </message>
    <message>
        <source>Chercher dans le nom ou le texte (le nom seulement dans %1)</source>
        <translation>Search names or text (names only in %1)</translation>
    </message>
    <message>
        <source>Retour, flèche bas ou Tab pour revenir à la liste, Échap pour fermer</source>
        <translation>Return, Down arrow or Tab to go back to the list, Escape to close</translation>
    </message>
    <message>
        <source>Cocher le dossier %1</source>
        <translation>Check the folder %1</translation>
    </message>
    <message>
        <source>replié</source>
        <translation>folded</translation>
    </message>
    <message>
        <source>ouvert</source>
        <translation>open</translation>
    </message>
    <message>
        <source>Décocher %1</source>
        <translation>Uncheck %1</translation>
    </message>
    <message>
        <source>Cocher %1</source>
        <translation>Check %1</translation>
    </message>
    <message>
        <source>Tape un nom de fichier, un mot de son texte, ou ce que tu cherches :</source>
        <translation>Type a file name, a word from its text, or what you are looking for:</translation>
    </message>
    <message>
        <source>« factures Maraîchers de la Brenne », « captures d'écran de plus d'un mois », « PDF venus de atelier-ferrand.fr »</source>
        <translation>“Maraîchers de la Brenne invoices”, “screenshots older than a month”, “PDFs from atelier-ferrand.fr”</translation>
    </message>
    <message>
        <source>Aucun fichier trouvé</source>
        <translation>No file found</translation>
    </message>
</context>
<context>
    <name>PreviewSentences</name>
    <message>
        <source>coché</source>
        <translation>checked</translation>
    </message>
    <message>
        <source>décoché</source>
        <translation>unchecked</translation>
    </message>
    <message>
        <source>coché en partie</source>
        <translation>partly checked</translation>
    </message>
    <message>
        <source>replié</source>
        <translation>collapsed</translation>
    </message>
    <message>
        <source>ouvert</source>
        <translation>expanded</translation>
    </message>
    <message>
        <source>Ignorés, %1</source>
        <translation>Skipped, %1</translation>
    </message>
    <message>
        <source>%1, ignoré : %2</source>
        <translation>%1, skipped: %2</translation>
    </message>
</context>
<context>
    <name>quorvane::CommandLine</name>
    <message>
        <source>Option inconnue : %1</source>
        <translation>Unknown option: %1</translation>
    </message>
    <message>
        <source>Un chemin vide n'est pas un fichier.</source>
        <translation>An empty path is not a file.</translation>
    </message>
    <message>
        <source>Une seule demande à la fois : --rosace, --chercher ou des fichiers.</source>
        <translation>One request at a time: --rosace, --chercher or files.</translation>
    </message>
    <message>
        <source>Utilisation : quorvane [--rosace | --chercher | FICHIER…]

Sans argument, Quorvane se lance dans la zone de notification ; déjà lancée, elle ouvre sa fenêtre principale.
  --rosace     ouvre ou ferme la rosace sous le pointeur
  --chercher   ouvre ou ferme la recherche de fichiers
  FICHIER…     range ces fichiers (l'action « Ranger avec Quorvane » du gestionnaire de fichiers)
  --help       affiche cette aide

Associe « quorvane --rosace » à un raccourci de ton bureau si les raccourcis globaux n'y sont pas disponibles.
</source>
        <translation>Usage: quorvane [--rosace | --chercher | FILE…]

Without arguments, Quorvane starts in the notification area; when it already runs, its main window opens.
  --rosace     opens or closes the rosette under the pointer
  --chercher   opens or closes the file search
  FILE…        tidies these files (the file manager's “Ranger avec Quorvane” action)
  --help       shows this help

Bind “quorvane --rosace” to a shortcut of your desktop if global shortcuts are not available there.
</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Quorvane est déjà lancée mais n'a pas répondu à la demande.</source>
        <translation>Quorvane is already running but did not answer the request.</translation>
    </message>
    <message>
        <source>Quorvane ne peut pas démarrer : le dossier %1 n'est pas sûr (%2).</source>
        <translation>Quorvane cannot start: the folder %1 is not safe (%2).</translation>
    </message>
</context>
<context>
    <name>quorvane::TrayIcon</name>
    <message>
        <source>Quorvane tourne sans icône : ce bureau n'a pas de zone de notification. Pour ouvrir la rosace, associe la commande « quorvane --rosace » à un raccourci dans les réglages du bureau ; pour quitter, lance « pkill -TERM quorvane ».</source>
        <translation>Quorvane runs without an icon: this desktop has no notification area. To open the rosette, bind the command “quorvane --rosace” to a shortcut in the desktop's settings; to quit, run “pkill -TERM quorvane”.</translation>
    </message>
</context>
<context>
    <name>quorvane::AppMenu</name>
    <message>
        <source>Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers</source>
        <translation>Turn on “Ranger avec Quorvane” in the file manager</translation>
    </message>
    <message>
        <source>Installer Quorvane %1…</source>
        <translation>Install Quorvane %1…</translation>
    </message>
    <message>
        <source>Ranger le dossier au premier plan</source>
        <translation>Tidy the folder in front</translation>
    </message>
    <message>
        <source>Chercher des fichiers</source>
        <translation>Search files</translation>
    </message>
    <message>
        <source>Ranger un dossier</source>
        <translation>Tidy a folder</translation>
    </message>
    <message>
        <source>Bureau</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Téléchargements</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Autre dossier…</source>
        <translation>Other folder…</translation>
    </message>
    <message>
        <source>Dernier rangement : %1</source>
        <translation>Last tidy: %1</translation>
    </message>
    <message>
        <source>Annuler le dernier rangement</source>
        <translation>Undo the last tidy</translation>
    </message>
    <message>
        <source>Ouvrir Quorvane…</source>
        <translation>Open Quorvane…</translation>
    </message>
    <message>
        <source>Réglages…</source>
        <translation>Settings…</translation>
    </message>
    <message>
        <source>Quitter Quorvane</source>
        <translation>Quit Quorvane</translation>
    </message>
</context>
<context>
    <name>PackMenuItem</name>
    <message>
        <source>L'option photos et sons de Quorvane AI se télécharge · %1</source>
        <translation>Quorvane AI's photos and sounds option is downloading · %1</translation>
    </message>
    <message>
        <source>Reprendre le téléchargement de l'option photos et sons de Quorvane AI</source>
        <translation>Resume downloading Quorvane AI's photos and sounds option</translation>
    </message>
    <message>
        <source>Réessayer le téléchargement de l'option photos et sons de Quorvane AI</source>
        <translation>Try downloading Quorvane AI's photos and sounds option again</translation>
    </message>
</context>
<context>
    <name>ModelMenuItem</name>
    <message>
        <source>Téléchargement du modèle de Quorvane AI, %1 %</source>
        <translation>Downloading Quorvane AI's model, %1%</translation>
    </message>
    <message>
        <source>Reprendre le téléchargement du modèle de Quorvane AI…</source>
        <translation>Resume downloading Quorvane AI's model…</translation>
    </message>
    <message>
        <source>Réessayer le téléchargement du modèle de Quorvane AI…</source>
        <translation>Try downloading Quorvane AI's model again…</translation>
    </message>
    <message>
        <source>Télécharger le modèle de Quorvane AI (%1)…</source>
        <translation>Download Quorvane AI's model (%1)…</translation>
    </message>
</context>
<context>
    <name>quorvane::RunFlow</name>
    <message>
        <source>Rangement en cours</source>
        <translation>Tidying</translation>
    </message>
    <message>
        <source>Le rangement s'est interrompu. Ce qui a été déplacé peut être annulé.</source>
        <translation>Tidying stopped unexpectedly. What was moved can be undone.</translation>
    </message>
    <message>
        <source>Les fichiers ont changé depuis l'aperçu. Rien n'a été mis à la corbeille.</source>
        <translation>The files changed since the preview. Nothing was moved to the Trash.</translation>
    </message>
    <message>
        <source>Le rangement n'a pas pu se faire. Rien n'a été déplacé.</source>
        <translation>Tidying could not be done. Nothing was moved.</translation>
    </message>
</context>
<context>
    <name>quorvane::UndoFlow</name>
    <message>
        <source>L'annulation n'a pas pu se faire.</source>
        <translation>The undo could not be done.</translation>
    </message>
</context>
<context>
    <name>ExtensionChoice</name>
    <message>
        <source>En %1</source>
        <translation>As %1</translation>
    </message>
    <message>
        <source>JPG</source>
        <translation>JPG</translation>
    </message>
    <message>
        <source>Une copie en JPG</source>
        <translation>A copy in JPG</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>Une copie en PNG</source>
        <translation>A copy in PNG</translation>
    </message>
    <message>
        <source>HEIC</source>
        <translation>HEIC</translation>
    </message>
    <message>
        <source>Une copie en HEIC, plus légère</source>
        <translation>A lighter copy in HEIC</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>Une copie en PDF</source>
        <translation>A copy in PDF</translation>
    </message>
    <message>
        <source>Compresser</source>
        <translation>Compress</translation>
    </message>
    <message>
        <source>Une copie plus légère, en JPG</source>
        <translation>A lighter copy, in JPG</translation>
    </message>
    <message>
        <source>DOCX</source>
        <translation>DOCX</translation>
    </message>
    <message>
        <source>Une copie Word</source>
        <translation>A Word copy</translation>
    </message>
    <message>
        <source>ODT</source>
        <translation>ODT</translation>
    </message>
    <message>
        <source>Une copie OpenDocument</source>
        <translation>An OpenDocument copy</translation>
    </message>
    <message>
        <source>RTF</source>
        <translation>RTF</translation>
    </message>
    <message>
        <source>Une copie en texte enrichi</source>
        <translation>A rich text copy</translation>
    </message>
    <message>
        <source>TXT</source>
        <translation>TXT</translation>
    </message>
    <message>
        <source>Le texte seul</source>
        <translation>The text alone</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Une page web</source>
        <translation>A web page</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Une image par page</source>
        <translation>One image per page</translation>
    </message>
    <message>
        <source>En images</source>
        <translation>As images</translation>
    </message>
    <message>
        <source>MP4</source>
        <translation>MP4</translation>
    </message>
    <message>
        <source>Une copie que tout lit</source>
        <translation>A copy anything plays</translation>
    </message>
    <message>
        <source>En MP4</source>
        <translation>As MP4</translation>
    </message>
    <message>
        <source>MOV</source>
        <translation>MOV</translation>
    </message>
    <message>
        <source>Une copie QuickTime, pour le montage</source>
        <translation>A QuickTime copy, for editing</translation>
    </message>
    <message>
        <source>En MOV</source>
        <translation>As MOV</translation>
    </message>
    <message>
        <source>Une copie plus légère, en 720p</source>
        <translation>A lighter copy, in 720p</translation>
    </message>
    <message>
        <source>Son</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>La bande son seule, en M4A</source>
        <translation>The soundtrack alone, in M4A</translation>
    </message>
    <message>
        <source>Le son seul</source>
        <translation>Sound only</translation>
    </message>
    <message>
        <source>CSV</source>
        <translation>CSV</translation>
    </message>
    <message>
        <source>Une copie en CSV, une par feuille</source>
        <translation>A CSV copy, one per sheet</translation>
    </message>
    <message>
        <source>En CSV</source>
        <translation>As CSV</translation>
    </message>
</context>
<context>
    <name>PetalChoice</name>
    <message>
        <source>Choisis un format</source>
        <translation>Choose a format</translation>
    </message>
    <message>
        <source>Rien à convertir ici</source>
        <translation>Nothing to convert here</translation>
    </message>
    <message>
        <source>Demande LibreOffice, absent de cet ordinateur</source>
        <translation>Needs LibreOffice, which this computer lacks</translation>
    </message>
    <message>
        <source>Quorvane ne peut pas ranger cette sélection</source>
        <translation>Quorvane cannot tidy this selection</translation>
    </message>
    <message>
        <source>Quorvane ne peut pas convertir cette sélection</source>
        <translation>Quorvane cannot convert this selection</translation>
    </message>
    <message>
        <source>Extensions : %1</source>
        <translation>Extensions: %1</translation>
    </message>
</context>
<context>
    <name>Shortcut</name>
    <message>
        <source>Ctrl</source>
        <translation>Ctrl</translation>
    </message>
    <message>
        <source>Contrôle</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>Alt</source>
        <translation>Alt</translation>
    </message>
    <message>
        <source>Maj</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Super</source>
        <translation>Super</translation>
    </message>
    <message>
        <source>Espace</source>
        <translation>Space</translation>
    </message>
</context>
<context>
    <name>quorvane::ShortcutRoles</name>
    <message>
        <source>Ouvrir ou fermer la rosace</source>
        <translation>Open or close the rosette</translation>
    </message>
    <message>
        <source>Ouvrir ou fermer la recherche de fichiers</source>
        <translation>Open or close the file search</translation>
    </message>
</context>
<context>
    <name>quorvane::ShortcutRecorder</name>
    <message>
        <source>Appuie sur ta combinaison…</source>
        <translation>Press your combination…</translation>
    </message>
    <message>
        <source>En attente d'une combinaison</source>
        <translation>Waiting for a combination</translation>
    </message>
    <message>
        <source>Raccourci : %1</source>
        <translation>Shortcut: %1</translation>
    </message>
    <message>
        <source>Échap pour garder l'ancien</source>
        <translation>Escape to keep the old one</translation>
    </message>
    <message>
        <source>Choisir un autre raccourci</source>
        <translation>Choose another shortcut</translation>
    </message>
</context>
<context>
    <name>quorvane::GeneralView</name>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Ouvrir la rosace</source>
        <translation>Open the rosette</translation>
    </message>
    <message>
        <source>Lancer Quorvane au démarrage</source>
        <translation>Start Quorvane at login</translation>
    </message>
    <message>
        <source>Ouvrir les Paramètres</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Quorvane AI : photos et sons</source>
        <translation>Quorvane AI: photos and sounds</translation>
    </message>
    <message>
        <source>Télécharger</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Reprendre</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Retirer</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Retirer l'option photos et sons ?</source>
        <translation>Remove the photos and sounds option?</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Les %1 sont rendus à ton disque. Tu pourras le télécharger à nouveau ici.</source>
        <translation>The %1 go back to your disk. You can download it again here.</translation>
    </message>
    <message>
        <source>Langue</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Relancer</source>
        <translation>Relaunch</translation>
    </message>
    <message>
        <source>Mises à jour</source>
        <translation>Updates</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Version %1. Quorvane cherche les nouvelles versions chaque jour.</source>
        <translation>Version %1. Quorvane looks for new versions every day.</translation>
    </message>
    <message>
        <source>Rechercher les mises à jour</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>Réglages avancés</source>
        <translation>Advanced settings</translation>
    </message>
    <message>
        <source>Ouverts</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Fermés</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>Statistiques d'usage</source>
        <translation>Usage statistics</translation>
    </message>
    <message>
        <source>Rapports d'erreurs</source>
        <translation>Error reports</translation>
    </message>
    <message>
        <source>En savoir plus</source>
        <translation>Learn more</translation>
    </message>
</context>
<context>
    <name>quorvane::RosaceOpening</name>
    <message>
        <source>Lecture du dossier du gestionnaire de fichiers…</source>
        <translation>Reading the file manager's folder…</translation>
    </message>
    <message>
        <source>Choisir un dossier…</source>
        <translation>Choose a folder…</translation>
    </message>
    <message>
        <source>Choisis « Ranger avec Quorvane » dans le gestionnaire de fichiers</source>
        <translation>Choose “Ranger avec Quorvane” in the file manager</translation>
    </message>
    <message>
        <source>Le gestionnaire de fichiers n'a pas répondu à temps</source>
        <translation>The file manager did not answer in time</translation>
    </message>
    <message>
        <source>Le dossier du gestionnaire de fichiers n'a pas pu être lu</source>
        <translation>The file manager's folder could not be read</translation>
    </message>
    <message>
        <source>Sélectionne des fichiers dans le gestionnaire de fichiers</source>
        <translation>Select files in the file manager</translation>
    </message>
    <message>
        <source>Le dossier %1 est vide</source>
        <translation>The folder %1 is empty</translation>
    </message>
    <message>
        <source>Dossier %1, %2</source>
        <translation>Folder %1, %2</translation>
    </message>
    <message>
        <source>%1 : aucun nom lisible (pas de l'UTF-8)</source>
        <translation>%1: no readable name (not UTF-8)</translation>
    </message>
    <message>
        <source>L'Historique n'a pas pu s'ouvrir : rien ne sera rangé. Quitte Quorvane, puis relance-la.</source>
        <translation>The History could not be opened: nothing will be tidied. Quit Quorvane, then open it again.</translation>
    </message>
    <message>
        <source>Ouvrir la rosace</source>
        <translation>Open the rosette</translation>
    </message>
    <message>
        <source>Choisis le dossier à ranger. Rien ne bouge tant que tu n'as pas validé le plan.</source>
        <translation>Choose the folder to tidy. Nothing moves until you confirm the plan.</translation>
    </message>
    <message>
        <source>Quorvane n'a pas pu lire ce qui a été choisi : rien n'a été ouvert.</source>
        <translation>Quorvane could not read what was chosen: nothing was opened.</translation>
    </message>
    <message>
        <source>Quorvane ne range que ton dossier personnel et les supports amovibles : « %1 » est ailleurs.</source>
        <translation>Quorvane only tidies your home folder and removable media: “%1” is elsewhere.</translation>
    </message>
    <message>
        <source>Quorvane ne range que ton dossier personnel et les supports amovibles : rien de ce qui a été choisi n'y est.</source>
        <translation>Quorvane only tidies your home folder and removable media: nothing that was chosen is there.</translation>
    </message>
    <message>
        <source>Laissés de côté, hors de ton dossier personnel et des supports amovibles : %1</source>
        <translation>Left out, outside your home folder and removable media: %1</translation>
    </message>
    <message>
        <source>Quorvane ne range pas ton dossier personnel d'un coup : choisis un dossier à l'intérieur.</source>
        <translation>Quorvane doesn't tidy your whole home folder at once: choose a folder inside it.</translation>
    </message>
    <message>
        <source>Quorvane ne range pas « %1 » d'un coup : choisis un dossier à l'intérieur.</source>
        <translation>Quorvane doesn't tidy “%1” all at once: choose a folder inside it.</translation>
    </message>
    <message>
        <source>L'aperçu d'un rangement est ouvert : ferme-le d'abord, puis recommence. Rien n'a été ouvert.</source>
        <translation>A tidy's preview is open: close it first, then try again. Nothing was opened.</translation>
    </message>
    <message>
        <source>La barre Écrire est ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.</source>
        <translation>The Write bar is open: close it first, then try again. Nothing was opened.</translation>
    </message>
    <message>
        <source>La rosace est déjà ouverte : ferme-la d'abord, puis recommence. Rien n'a été ouvert.</source>
        <translation>The rosette is already open: close it first, then try again. Nothing was opened.</translation>
    </message>
    <message>
        <source>Trop d'éléments choisis : %1 au plus. Rien n'a été ouvert.</source>
        <translation>Too many items chosen: %1 at most. Nothing was opened.</translation>
    </message>
    <message>
        <source>Un chemin choisi est trop long : %1 octets au plus. Rien n'a été ouvert.</source>
        <translation>A chosen path is too long: %1 bytes at most. Nothing was opened.</translation>
    </message>
    <message>
        <source>Un nom choisi est relatif, mais le dossier d'où il vient n'existe plus ou a un chemin trop long. Rien n'a été ouvert.</source>
        <translation>A chosen name is relative, but the folder it comes from no longer exists or has too long a path. Nothing was opened.</translation>
    </message>
    <message>
        <source>« %1 » est introuvable : rien n'a été ouvert.</source>
        <translation>“%1” cannot be found: nothing was opened.</translation>
    </message>
    <message>
        <source>ton dossier personnel</source>
        <translation>your home folder</translation>
    </message>
    <message>
        <source>« %1 »</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>%1 et %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>Laissé de côté : %1, que Quorvane ne range pas d'un coup</source>
        <translation>Left out: %1, which Quorvane doesn't tidy all at once</translation>
    </message>
    <message>
        <source>Laissés de côté : %1, que Quorvane ne range pas d'un coup</source>
        <translation>Left out: %1, which Quorvane doesn't tidy all at once</translation>
    </message>
    <message>
        <source>Laissés de côté, introuvables : %1</source>
        <translation>Left out, not found: %1</translation>
    </message>
    <message>
        <source>Les %1 éléments choisis sont introuvables : rien n'a été ouvert.</source>
        <translation>The %1 chosen items cannot be found: nothing was opened.</translation>
    </message>
    <message>
        <source>Rien n'a été ouvert. %1</source>
        <translation>Nothing was opened. %1</translation>
    </message>
    <message>
        <source>Les noms des fichiers choisis ne sont pas lisibles (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ces fichiers pour les ranger.</source>
        <translation>The chosen files' names cannot be read (they are not UTF-8): nothing was opened. Rename those files to tidy them.</translation>
    </message>
    <message>
        <source>Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ce fichier pour le ranger.</source>
        <translation>A chosen name cannot be read (it is not UTF-8): nothing was opened. Rename that file to tidy it.</translation>
    </message>
    <message>
        <source>Le nom du dossier « %1 » n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ce dossier pour le ranger.</source>
        <translation>The name of the folder “%1” cannot be read (it is not UTF-8): nothing was opened. Rename that folder to tidy it.</translation>
    </message>
    <message>
        <source>Le nom du dossier « %1 », sur le chemin de ce qui a été choisi, n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert. Renomme ce dossier pour en ranger le contenu.</source>
        <translation>The name of the folder “%1”, on the path of what was chosen, cannot be read (it is not UTF-8): nothing was opened. Rename that folder to tidy what it holds.</translation>
    </message>
    <message>
        <source>Un nom choisi n'est pas lisible (ce n'est pas de l'UTF-8) : rien n'a été ouvert.</source>
        <translation>A chosen name cannot be read (it is not UTF-8): nothing was opened.</translation>
    </message>
</context>
<context>
    <name>MainTab</name>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Général</source>
        <translation>General</translation>
    </message>
</context>
<context>
    <name>HistoryPeriod</name>
    <message>
        <source>Aujourd'hui</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>Hier</source>
        <translation>Yesterday</translation>
    </message>
    <message>
        <source>7 derniers jours</source>
        <translation>Last 7 days</translation>
    </message>
    <message>
        <source>30 derniers jours</source>
        <translation>Last 30 days</translation>
    </message>
    <message>
        <source>Plus ancien</source>
        <translation>Older</translation>
    </message>
</context>
<context>
    <name>HistoryRow</name>
    <message>
        <source>Rangement</source>
        <translation>Tidy</translation>
    </message>
</context>
<context>
    <name>quorvane::HistoryRowView</name>
    <message>
        <source>Corbeille</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>détail ouvert</source>
        <translation>details shown</translation>
    </message>
    <message>
        <source>détail fermé</source>
        <translation>details hidden</translation>
    </message>
    <message>
        <source>Montre ou cache les éléments de ce rangement</source>
        <translation>Shows or hides the items of this tidy</translation>
    </message>
    <message>
        <source>Annuler ce plan</source>
        <translation>Undo this plan</translation>
    </message>
    <message>
        <source>Annuler le rangement %1, %2</source>
        <translation>Undo the tidy %1, %2</translation>
    </message>
    <message>
        <source>Le remettre quand même</source>
        <translation>Put it back anyway</translation>
    </message>
    <message>
        <source>Les remettre quand même</source>
        <translation>Put them back anyway</translation>
    </message>
    <message>
        <source>Annulation impossible</source>
        <translation>Cannot be undone</translation>
    </message>
    <message>
        <source>annulable</source>
        <translation>can be undone</translation>
    </message>
    <message>
        <source>Annulation…</source>
        <translation>Undoing…</translation>
    </message>
    <message>
        <source>Annulé</source>
        <translation>Undone</translation>
    </message>
    <message>
        <source>%1, de %2 vers %3</source>
        <translation>%1, from %2 to %3</translation>
    </message>
    <message>
        <source>la corbeille</source>
        <translation>the Trash</translation>
    </message>
</context>
<context>
    <name>quorvane::EmptyHistory</name>
    <message>
        <source>Aucun rangement pour l'instant.</source>
        <translation>No tidying yet.</translation>
    </message>
    <message>
        <source>Tes rangements apparaîtront ici, avec de quoi les annuler.</source>
        <translation>Your tidies will appear here, with a way to undo them.</translation>
    </message>
</context>
<context>
    <name>quorvane::HistoryView</name>
    <message>
        <source>Chaque rangement, par période. Clique sur une période pour la replier.</source>
        <translation>Every tidy, by period. Click a period to fold it.</translation>
    </message>
    <message>
        <source>L'historique n'a pas pu être lu. Quitte Quorvane, puis relance-la.</source>
        <translation>The history could not be read. Quit Quorvane, then open it again.</translation>
    </message>
    <message>
        <source>Lecture de l'historique…</source>
        <translation>Reading the history…</translation>
    </message>
    <message>
        <source>Replié</source>
        <translation>Folded</translation>
    </message>
    <message>
        <source>Ouvert</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Historique</source>
        <translation>History</translation>
    </message>
</context>
<context>
    <name>quorvane::MainWindowView</name>
    <message>
        <source>Onglets</source>
        <translation>Tabs</translation>
    </message>
</context>
<context>
    <name>quorvane::CommandBarModel</name>
    <message>
        <source>%1 : %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Pas encore disponible</source>
        <translation>Not available yet</translation>
    </message>
    <message>
        <source>Analyse…</source>
        <translation>Analysing…</translation>
    </message>
    <message>
        <source>Action correspondante</source>
        <translation>Matching action</translation>
    </message>
    <message>
        <source>Actions correspondantes</source>
        <translation>Matching actions</translation>
    </message>
    <message>
        <source>Actions les plus proches</source>
        <translation>Closest actions</translation>
    </message>
    <message>
        <source>Suggestions</source>
        <translation>Suggestions</translation>
    </message>
    <message>
        <source>Quorvane ne sait pas encore faire ça.</source>
        <translation>Quorvane can't do that yet.</translation>
    </message>
    <message>
        <source>Aucune action ne peut se lancer ici</source>
        <translation>No action can run here</translation>
    </message>
    <message>
        <source>%1 : agir sur eux avec Retour</source>
        <translation>%1: act on them with Return</translation>
    </message>
</context>
<context>
    <name>quorvane::Intelligence</name>
    <message>
        <source>%1 reçoit les photos</source>
        <translation>%1 gets the photos</translation>
    </message>
    <message>
        <source>%1 reçoit les captures d'écran</source>
        <translation>%1 gets the screenshots</translation>
    </message>
    <message>
        <source>Ressemble aux fichiers déjà dans %1</source>
        <translation>Looks like the files already in %1</translation>
    </message>
    <message>
        <source>Correspond à la description de %1</source>
        <translation>Matches the description of %1</translation>
    </message>
    <message>
        <source>Correspond au nom de %1</source>
        <translation>Matches the name of %1</translation>
    </message>
</context>
<context>
    <name>quorvane::RosacePreview</name>
    <message>
        <source>Ta rosace, %1 pétales</source>
        <translation>Your rosette, %1 petals</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
</context>
<context>
    <name>quorvane::IconPicker</name>
    <message>
        <source>Aucune couleur</source>
        <translation>No colour</translation>
    </message>
    <message>
        <source>Aucune icône pour « %1 ».</source>
        <translation>No icon for “%1”.</translation>
    </message>
    <message>
        <source>Couleur</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Emoji</source>
        <translation>Emoji</translation>
    </message>
    <message>
        <source>Icône du pétale « %1 »</source>
        <translation>Icon of the “%1” petal</translation>
    </message>
    <message>
        <source>Icône et couleur du pétale « %1 »</source>
        <translation>Icon and colour of the “%1” petal</translation>
    </message>
    <message>
        <source>Icône par défaut</source>
        <translation>Default icon</translation>
    </message>
    <message>
        <source>Icône</source>
        <translation>Icon</translation>
    </message>
    <message>
        <source>Icônes</source>
        <translation>Icons</translation>
    </message>
    <message>
        <source>Le pétale garde le nom de l'action pour le lecteur d'écran.</source>
        <translation>The petal keeps the action's name for the screen reader.</translation>
    </message>
    <message>
        <source>Les icônes viennent de Lucide, livrées avec Quorvane.</source>
        <translation>The icons come from Lucide, shipped with Quorvane.</translation>
    </message>
    <message>
        <source>Ouvrir la palette d'emoji</source>
        <translation>Open the emoji chooser</translation>
    </message>
    <message>
        <source>Rechercher : facture, photo, voyage…</source>
        <translation>Search: invoice, photo, travel…</translation>
    </message>
    <message>
        <source>Sorte d'icône</source>
        <translation>Kind of icon</translation>
    </message>
    <message>
        <source>Un emoji</source>
        <translation>An emoji</translation>
    </message>
</context>
<context>
    <name>ActionForm</name>
    <message>
        <source>Choisis quels fichiers et où les ranger : cette phrase dira ce que fera le pétale.</source>
        <translation>Choose which files and where to put them: this sentence will say what the petal does.</translation>
    </message>
</context>
<context>
    <name>quorvane::PetalSettings</name>
    <message>
        <source>Place dans la rosace</source>
        <translation>Place in the rosette</translation>
    </message>
    <message>
        <source>Un autre numéro échange les deux pétales.</source>
        <translation>Another number swaps the two petals.</translation>
    </message>
    <message>
        <source>Modifier l'action</source>
        <translation>Edit the action</translation>
    </message>
    <message>
        <source>Supprimer l'action</source>
        <translation>Delete the action</translation>
    </message>
    <message>
        <source>Retirer de la rosace</source>
        <translation>Remove from the rosette</translation>
    </message>
    <message>
        <source>Pétale %1, à la place de %2</source>
        <translation>Petal %1, in place of %2</translation>
    </message>
    <message>
        <source>Pétale %1</source>
        <translation>Petal %1</translation>
    </message>
</context>
<context>
    <name>quorvane::ActionForm</name>
    <message>
        <source>Affichés</source>
        <translation>Shown</translation>
    </message>
    <message>
        <source>Arrivés dans leur dossier il y a plus de ce nombre de jours.</source>
        <translation>Arrived in their folder more than this many days ago.</translation>
    </message>
    <message>
        <source>Aucun dossier choisi</source>
        <translation>No folder chosen</translation>
    </message>
    <message>
        <source>Changer l'icône</source>
        <translation>Change the icon</translation>
    </message>
    <message>
        <source>Choisir</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Créer l'action</source>
        <translation>Create the action</translation>
    </message>
    <message>
        <source>Créé au premier rangement</source>
        <translation>Created at the first tidy</translation>
    </message>
    <message>
        <source>Enregistrer</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Le dossier où l'action rangera les fichiers</source>
        <translation>The folder where the action will put the files</translation>
    </message>
    <message>
        <source>Le nom contient (facultatif)</source>
        <translation>The name contains (optional)</translation>
    </message>
    <message>
        <source>Le pétale</source>
        <translation>The petal</translation>
    </message>
    <message>
        <source>Le site d'où vient le fichier, quand le navigateur l'a noté.</source>
        <translation>The site the file came from, when the browser recorded it.</translation>
    </message>
    <message>
        <source>Les autres fichiers restent où ils sont.</source>
        <translation>The other files stay where they are.</translation>
    </message>
    <message>
        <source>Masqués</source>
        <translation>Hidden</translation>
    </message>
    <message>
        <source>Mo</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>Modifier l'action</source>
        <translation>Edit the action</translation>
    </message>
    <message>
        <source>Nom du pétale</source>
        <translation>Petal name</translation>
    </message>
    <message>
        <source>Nouvelle action</source>
        <translation>New action</translation>
    </message>
    <message>
        <source>Où les ranger ?</source>
        <translation>Where to put them?</translation>
    </message>
    <message>
        <source>Plus anciens que</source>
        <translation>Older than</translation>
    </message>
    <message>
        <source>Plus de critères</source>
        <translation>More criteria</translation>
    </message>
    <message>
        <source>Plus lourds que</source>
        <translation>Larger than</translation>
    </message>
    <message>
        <source>Quels fichiers ?</source>
        <translation>Which files?</translation>
    </message>
    <message>
        <source>Résumé : %1</source>
        <translation>Summary: %1</translation>
    </message>
    <message>
        <source>Tous ces mots, sans tenir compte des majuscules.</source>
        <translation>All these words, ignoring capitals.</translation>
    </message>
    <message>
        <source>Tous les types</source>
        <translation>All types</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Téléchargés depuis</source>
        <translation>Downloaded from</translation>
    </message>
    <message>
        <source>Un pétale qui range, dans ta sélection, les fichiers qui correspondent.</source>
        <translation>A petal that tidies the matching files of your selection.</translation>
    </message>
    <message>
        <source>ex. 100</source>
        <translation>e.g. 100</translation>
    </message>
    <message>
        <source>ex. 30</source>
        <translation>e.g. 30</translation>
    </message>
    <message>
        <source>ex. Factures</source>
        <translation>e.g. Invoices</translation>
    </message>
    <message>
        <source>ex. exemple.fr</source>
        <translation>e.g. example.com</translation>
    </message>
    <message>
        <source>ex. facture</source>
        <translation>e.g. invoice</translation>
    </message>
    <message>
        <source>jours</source>
        <translation>days</translation>
    </message>
    <message>
        <source>le site d'origine, l'âge, la taille</source>
        <translation>the site of origin, the age, the size</translation>
    </message>
</context>
<context>
    <name>quorvane::CommandBarView</name>
    <message>
        <source>Enregistrer comme pétale</source>
        <translation>Save as petal</translation>
    </message>
    <message>
        <source>Crée une action perso avec ces critères. Raccourci Ctrl+S.</source>
        <translation>Creates a custom action with these criteria. Shortcut Ctrl+S.</translation>
    </message>
    <message>
        <source>Une fenêtre pour choisir</source>
        <translation>A window to choose</translation>
    </message>
    <message>
        <source>Le dossier et la rosace s'ouvrent sur eux</source>
        <translation>Their folder and the rosette open on them</translation>
    </message>
    <message>
        <source>La rosace s'ouvre sur eux</source>
        <translation>The rosette opens on them</translation>
    </message>
    <message>
        <source>Écris ce que tu veux faire…</source>
        <translation>Type what you want to do…</translation>
    </message>
    <message>
        <source>Commande</source>
        <translation>Command</translation>
    </message>
    <message>
        <source>Flèches haut et bas pour choisir, Retour pour lancer, Échap pour fermer</source>
        <translation>Up and Down arrows to choose, Return to launch, Escape to close</translation>
    </message>
    <message>
        <source>Aucun fichier trouvé</source>
        <translation>No file found</translation>
    </message>
    <message>
        <source>lancer</source>
        <translation>launch</translation>
    </message>
    <message>
        <source>montrer dans le dossier</source>
        <translation>show in folder</translation>
    </message>
    <message>
        <source>agir</source>
        <translation>act</translation>
    </message>
    <message>
        <source>voir</source>
        <translation>view</translation>
    </message>
    <message>
        <source>choisir</source>
        <translation>choose</translation>
    </message>
    <message>
        <source>tous les résultats</source>
        <translation>all results</translation>
    </message>
    <message>
        <source>fermer</source>
        <translation>close</translation>
    </message>
    <message>
        <source>enregistrer</source>
        <translation>save</translation>
    </message>
</context>
<context>
    <name>quorvane::CommandFileRow</name>
    <message>
        <source>Retour : afficher dans le gestionnaire de fichiers</source>
        <translation>Return: show in the file manager</translation>
    </message>
</context>
<context>
    <name>OnboardingStep</name>
    <message>
        <source>Bienvenue</source>
        <translation>Welcome</translation>
    </message>
    <message>
        <source>Branche Quorvane au gestionnaire de fichiers</source>
        <translation>Connect Quorvane to your file manager</translation>
    </message>
    <message>
        <source>Ton geste</source>
        <translation>Your gesture</translation>
    </message>
    <message>
        <source>Quorvane AI</source>
        <translation>Quorvane AI</translation>
    </message>
    <message>
        <source>Range un premier dossier</source>
        <translation>Tidy a first folder</translation>
    </message>
    <message>
        <source>C'est prêt.</source>
        <translation>You're all set.</translation>
    </message>
</context>
<context>
    <name>StepBars</name>
    <message>
        <source>Étape %1 sur %2</source>
        <translation>Step %1 of %2</translation>
    </message>
    <message>
        <source>Étape %1 sur %2, %3</source>
        <translation>Step %1 of %2, %3</translation>
    </message>
</context>
<context>
    <name>PackBadge</name>
    <message>
        <source>Quorvane AI se télécharge en arrière-plan · %1 %</source>
        <translation>Quorvane AI is downloading in the background · %1%</translation>
    </message>
    <message>
        <source>Quorvane AI · %1 %</source>
        <translation>Quorvane AI · %1%</translation>
    </message>
    <message>
        <source>Vérification du fichier</source>
        <translation>Checking the file</translation>
    </message>
</context>
<context>
    <name>OnboardingView</name>
    <message>
        <source>Chaque fichier,</source>
        <translation>Every file,</translation>
    </message>
    <message>
        <source>à sa place.</source>
        <translation>in its place.</translation>
    </message>
    <message>
        <source>Quorvane range une sélection de fichiers en un geste : par type, par date, par le sens.</source>
        <translation>Quorvane tidies a selection of files in one gesture: by type, by date, by meaning.</translation>
    </message>
    <message>
        <source>Rien ne bouge sans toi</source>
        <translation>Nothing moves without you</translation>
    </message>
    <message>
        <source>Chaque déplacement s&apos;affiche avant.</source>
        <translation>Every move is shown first.</translation>
    </message>
    <message>
        <source>Chaque rangement se défait</source>
        <translation>Every tidy can be undone</translation>
    </message>
    <message>
        <source>Ctrl+Z juste après, ou des jours plus tard depuis l'historique.</source>
        <translation>Ctrl+Z right after, or days later from the history.</translation>
    </message>
    <message>
        <source>Tout reste sur ton ordinateur</source>
        <translation>Everything stays on your computer</translation>
    </message>
    <message>
        <source>Aucun fichier n&apos;est envoyé.</source>
        <translation>No file is sent anywhere.</translation>
    </message>
    <message>
        <source>Plus tard</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Continuer</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>Commencer</source>
        <translation>Get started</translation>
    </message>
    <message>
        <source>Rejouer</source>
        <translation>Replay</translation>
    </message>
    <message>
        <source>Télécharger Quorvane AI</source>
        <translation>Download Quorvane AI</translation>
    </message>
    <message>
        <source>Reprendre</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Choisir un autre dossier</source>
        <translation>Choose another folder</translation>
    </message>
    <message>
        <source>Choisir un dossier</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>Retour</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Deux réglages, une seule fois. Quorvane ne lit que les fichiers que tu lui confies.</source>
        <translation>Two settings, once. Quorvane only reads the files you hand it.</translation>
    </message>
    <message>
        <source>Sélectionne des fichiers dans le gestionnaire de fichiers, puis ouvre la rosace et choisis un pétale. Le plan s'affiche : tu valides, ou tu fermes.</source>
        <translation>Select files in your file manager, then open the rosette and pick a petal. The plan appears: you confirm, or you close.</translation>
    </message>
    <message>
        <source>Ranger marche déjà, sans rien télécharger. Quorvane AI, notre moteur d'IA, va plus loin : il lit tes fichiers pour les nommer. Tout reste sur ton ordinateur.</source>
        <translation>Tidying already works, with nothing to download. Quorvane AI, our AI engine, goes further: it reads your files to name them. Everything stays on your computer.</translation>
    </message>
    <message>
        <source>Choisis un dossier en bazar, comme tes Téléchargements. Tu vois d'abord le plan : rien ne bouge tant que tu n'as pas validé.</source>
        <translation>Choose a messy folder, like your Downloads. You see the plan first: nothing moves until you confirm.</translation>
    </message>
    <message>
        <source>Sélectionne des fichiers dans le gestionnaire de fichiers, puis choisis « %1 » au clic droit, et un pétale. Le plan s'affiche : tu valides, ou tu fermes.</source>
        <translation>Select files in your file manager, then choose “%1” in the right-click menu, and a petal. The plan appears: you confirm, or you close.</translation>
    </message>
</context>
<context>
    <name>quorvane::OnboardingModel</name>
    <message>
        <source>Ouvrir la rosace</source>
        <translation>Open the rosette</translation>
    </message>
    <message>
        <source>Choisis le dossier à ranger. Rien ne bouge tant que tu n'as pas validé le plan.</source>
        <translation>Choose the folder to tidy. Nothing moves until you confirm the plan.</translation>
    </message>
    <message>
        <source>Bienvenue dans Quorvane</source>
        <translation>Welcome to Quorvane</translation>
    </message>
</context>
<context>
    <name>quorvane::DestinationsController</name>
    <message>
        <source>Ajouter</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Choisis les dossiers où tu ranges d'habitude tes fichiers.</source>
        <translation>Choose the folders where you usually keep your files.</translation>
    </message>
</context>
<context>
    <name>quorvane::ActionTile</name>
    <message>
        <source>Règle sa place, son icône et sa couleur</source>
        <translation>Sets its place, its icon and its colour</translation>
    </message>
    <message>
        <source>pétale %1</source>
        <translation>petal %1</translation>
    </message>
    <message>
        <source>Icône et couleur…</source>
        <translation>Icon and colour…</translation>
    </message>
    <message>
        <source>Modifier…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>Supprimer l'action</source>
        <translation>Delete the action</translation>
    </message>
    <message>
        <source>Retirer de la rosace</source>
        <translation>Remove from the rosette</translation>
    </message>
</context>
<context>
    <name>quorvane::AddCard</name>
    <message>
        <source>Ajouter</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>quorvane::ReplacePetalRow</name>
    <message>
        <source>Pétale %1, %2</source>
        <translation>Petal %1, %2</translation>
    </message>
</context>
<context>
    <name>quorvane::ReplacePetalList</name>
    <message>
        <source>Remplacer quel pétale ?</source>
        <translation>Replace which petal?</translation>
    </message>
    <message>
        <source>« %1 » prend sa place ; l'autre retourne dans « À ajouter ».</source>
        <translation>“%1” takes its place; the other goes back to “To add”.</translation>
    </message>
</context>
<context>
    <name>quorvane::AddableItemCard</name>
    <message>
        <source>Remplacer un pétale par %1</source>
        <translation>Replace a petal with %1</translation>
    </message>
    <message>
        <source>Ajouter %1 à la rosace</source>
        <translation>Add %1 to the rosette</translation>
    </message>
    <message>
        <source>Modifier…</source>
        <translation>Edit…</translation>
    </message>
    <message>
        <source>Supprimer l'action</source>
        <translation>Delete the action</translation>
    </message>
</context>
<context>
    <name>quorvane::ActionsView</name>
    <message>
        <source>Ce changement n&apos;a pas pu être enregistré : ta rosace reste comme avant.</source>
        <translation>This change could not be saved: your rosette stays as it was.</translation>
    </message>
    <message>
        <source>Ta rosace enregistrée n&apos;a pas pu être lue : voici celle de départ.</source>
        <translation>Your saved rosette could not be read: here is the starting one.</translation>
    </message>
    <message>
        <source>Une action enregistrée n&apos;a pas pu être lue : elle est laissée de côté.</source>
        <translation>A saved action could not be read: it is left out.</translation>
    </message>
    <message>
        <source>%1 actions enregistrées n&apos;ont pas pu être lues : elles sont laissées de côté.</source>
        <translation>%1 saved actions could not be read: they are left out.</translation>
    </message>
    <message>
        <source>Une copie de ce qui était enregistré est gardée dans %1.</source>
        <translation>A copy of what was saved is kept in %1.</translation>
    </message>
    <message>
        <source>Ce qui est enregistré reste tel quel ; à ton prochain changement, une copie en sera gardée à côté de tes réglages.</source>
        <translation>What is saved stays as it is; at your next change, a copy of it will be kept beside your settings.</translation>
    </message>
    <message>
        <source>Ton fichier de réglages est abîmé : seul ce qui a pu en être lu est gardé, et aucune copie n&apos;a pu en être faite.</source>
        <translation>Your settings file is damaged: only what could be read from it is kept, and no copy of it could be made.</translation>
    </message>
    <message>
        <source>Ton fichier de réglages était abîmé : seul ce qui a pu en être lu est gardé. Une copie du fichier tel qu&apos;il était est dans %1.</source>
        <translation>Your settings file was damaged: only what could be read from it is kept. A copy of the file as it was is in %1.</translation>
    </message>
    <message>
        <source>Actions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>Compose ta rosace, de 2 à 8 pétales. Glisse une action sur un pétale, ou ajoute-la. Crée tes propres actions.</source>
        <translation>Compose your rosette, from 2 to 8 petals. Drag an action onto a petal, or add it. Make your own actions.</translation>
    </message>
    <message>
        <source>Clique sur une ligne pour régler son pétale : sa place, son icône, sa couleur. Glisse-la pour l'échanger avec une autre.</source>
        <translation>Click a row to set its petal: its place, its icon, its colour. Drag it to swap it with another.</translation>
    </message>
    <message>
        <source>À ajouter</source>
        <translation>To add</translation>
    </message>
    <message>
        <source>Créer une action</source>
        <translation>Create an action</translation>
    </message>
    <message>
        <source>Un filtre, un dossier, une icône.</source>
        <translation>A filter, a folder, an icon.</translation>
    </message>
    <message>
        <source>Ta rosace · %1 pétales</source>
        <translation>Your rosette · %1 petals</translation>
    </message>
    <message>
        <source>Un clic la met dans un pétale libre. Les modèles s'ouvrent déjà remplis : tu vois le dossier avant de valider.</source>
        <translation>A click puts it on a free petal. Templates open already filled in: you see the folder before you confirm.</translation>
    </message>
    <message>
        <source>Ta rosace est pleine : un clic te demande quel pétale remplacer. Les modèles s'ouvrent déjà remplis.</source>
        <translation>Your rosette is full: a click asks you which petal to replace. Templates open already filled in.</translation>
    </message>
    <message>
        <source>Ajouter le modèle %1</source>
        <translation>Add the template %1</translation>
    </message>
</context>
<context>
    <name>FinderPage</name>
    <message>
        <source>Trouvé</source>
        <translation>Found</translation>
    </message>
    <message>
        <source>Installé</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>En attente de l&apos;installation</source>
        <translation>Waiting for the installation</translation>
    </message>
    <message>
        <source>L&apos;installation n&apos;a pas abouti : Quorvane n&apos;a pas pu écrire dans les réglages de ton gestionnaire de fichiers.</source>
        <translation>The installation did not go through: Quorvane could not write to your file manager&apos;s settings.</translation>
    </message>
    <message>
        <source>Chercher</source>
        <translation>Look</translation>
    </message>
    <message>
        <source>Réessayer</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Recherche en cours</source>
        <translation>Looking</translation>
    </message>
    <message>
        <source>Trouver ton gestionnaire de fichiers</source>
        <translation>Find your file manager</translation>
    </message>
    <message>
        <source>« Ranger avec Quorvane » dans le clic droit</source>
        <translation>“Ranger avec Quorvane” in the right-click menu</translation>
    </message>
    <message>
        <source>Un clic l&apos;ajoute au menu de ton gestionnaire de fichiers.</source>
        <translation>One click adds it to your file manager&apos;s menu.</translation>
    </message>
    <message>
        <source>Installer</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>Ton gestionnaire de fichiers ne le lit qu'à son lancement : quitte-le (%1), puis rouvre-le.</source>
        <translation>Your file manager reads it only when it starts: quit it (%1), then open it again.</translation>
    </message>
</context>
<context>
    <name>RosacePage</name>
    <message>
        <source>« Ranger avec Quorvane »</source>
        <translation>“Ranger avec Quorvane”</translation>
    </message>
    <message>
        <source>Dans le menu du gestionnaire de fichiers.</source>
        <translation>In the file manager&apos;s menu.</translation>
    </message>
    <message>
        <source>« Ranger avec Quorvane » : clic droit, dans le menu du gestionnaire de fichiers.</source>
        <translation>“Ranger avec Quorvane”: right-click, in the file manager&apos;s menu.</translation>
    </message>
    <message>
        <source>Clic droit</source>
        <translation>Right-click</translation>
    </message>
    <message>
        <source>Changer le raccourci</source>
        <translation>Change the shortcut</translation>
    </message>
    <message>
        <source>Échap pour garder %1.</source>
        <translation>Escape to keep %1.</translation>
    </message>
    <message>
        <source>Partout, même sans la souris.</source>
        <translation>Anywhere, even without the mouse.</translation>
    </message>
    <message>
        <source>Le raccourci</source>
        <translation>The shortcut</translation>
    </message>
    <message>
        <source>Le raccourci : %1. Partout, même sans la souris.</source>
        <translation>The shortcut: %1. Anywhere, even without the mouse.</translation>
    </message>
</context>
<context>
    <name>PackCard</name>
    <message>
        <source>Recommandé</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>Quorvane AI</source>
        <translation>Quorvane AI</translation>
    </message>
    <message>
        <source>Installé</source>
        <translation>Installed</translation>
    </message>
    <message>
        <source>Quorvane AI · %1</source>
        <translation>Quorvane AI · %1</translation>
    </message>
    <message>
        <source>Nomme tes photos d&apos;après ce qu&apos;elles montrent</source>
        <translation>Names your photos after what they show</translation>
    </message>
    <message>
        <source>Comprend les sons et les vidéos dans plus de 35 langues</source>
        <translation>Understands sounds and videos in more than 35 languages</translation>
    </message>
    <message>
        <source>Renomme tes fichiers d&apos;après leur contenu</source>
        <translation>Renames your files after their content</translation>
    </message>
</context>
<context>
    <name>Numbered</name>
    <message>
        <source>%1. %2</source>
        <translation>%1. %2</translation>
    </message>
</context>
<context>
    <name>IntelligencePage</name>
    <message>
        <source>Le téléchargement continue en arrière-plan : tu peux passer à la suite, et même fermer cette fenêtre.</source>
        <translation>The download goes on in the background: you can move on, and even close this window.</translation>
    </message>
    <message>
        <source>Tu pourras l&apos;ajouter ou le retirer plus tard, dans Général.</source>
        <translation>You can add or remove it later, in General.</translation>
    </message>
</context>
<context>
    <name>FirstTidyPage</name>
    <message>
        <source>Choisis un dossier</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>Choisis un pétale dans la rosace</source>
        <translation>Choose a petal in the rosette</translation>
    </message>
    <message>
        <source>Valide le plan. Ctrl+Z, juste après, remet tout en place</source>
        <translation>Confirm the plan. Ctrl+Z, right after, puts everything back</translation>
    </message>
    <message>
        <source>La rosace n&apos;a pas pu s&apos;ouvrir : un rangement ou un aperçu est en cours.</source>
        <translation>The rosette could not open: a tidy or a preview is under way.</translation>
    </message>
</context>
<context>
    <name>ReadyPage</name>
    <message>
        <source>Quorvane t&apos;attend dans la zone de notification. Voici tes quatre raccourcis.</source>
        <translation>Quorvane waits for you in the notification area. Here are your four shortcuts.</translation>
    </message>
    <message>
        <source>Lancer Quorvane au démarrage</source>
        <translation>Open Quorvane at login</translation>
    </message>
    <message>
        <source>Ouvrir les Paramètres</source>
        <translation>Open Settings</translation>
    </message>
    <message>
        <source>Commencer à ranger</source>
        <translation>Start tidying</translation>
    </message>
    <message>
        <source>Ouvrir la rosace</source>
        <translation>Open the rosette</translation>
    </message>
    <message>
        <source>Sur le dossier ouvert dans le gestionnaire de fichiers.</source>
        <translation>On the folder open in the file manager.</translation>
    </message>
    <message>
        <source>Clic droit</source>
        <translation>Right-click</translation>
    </message>
    <message>
        <source>Ranger avec Quorvane</source>
        <translation>Ranger avec Quorvane</translation>
    </message>
    <message>
        <source>Dans le menu du gestionnaire de fichiers.</source>
        <translation>In the file manager&apos;s menu.</translation>
    </message>
    <message>
        <source>Chercher</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Trouve des fichiers en une phrase, puis range-les.</source>
        <translation>Find files with one sentence, then tidy them.</translation>
    </message>
    <message>
        <source>Revenir en arrière</source>
        <translation>Go back</translation>
    </message>
    <message>
        <source>Juste après un rangement ; plus tard, depuis l'icône ou l'historique.</source>
        <translation>Right after a tidy; later, from the icon or the history.</translation>
    </message>
    <message>
        <source>Sur un dossier que tu choisis.</source>
        <translation>On a folder you choose.</translation>
    </message>
</context>
<context>
    <name>quorvane::QuickLookView</name>
    <message>
        <source>Coup d'œil sur %1</source>
        <translation>Quick look at %1</translation>
    </message>
    <message>
        <source>1 page</source>
        <translation>1 page</translation>
    </message>
    <message>
        <source>Page 1 sur %1</source>
        <translation>Page 1 of %1</translation>
    </message>
    <message>
        <source>Dossier</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>Le décodeur d&apos;images de Quorvane n&apos;a pas pu démarrer : l&apos;installation de Quorvane est peut-être incomplète.</source>
        <translation>Quorvane&apos;s picture decoder could not start: Quorvane&apos;s installation may be incomplete.</translation>
    </message>
</context>
<context>
    <name>OnboardingArt</name>
    <message>
        <source>Téléchargements</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Ouvrir</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Copier</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Renommer…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>Propriétés</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Renommer · d'après le contenu</source>
        <translation>Rename · from the content</translation>
    </message>
    <message>
        <source>Gâteau d'anniversaire.heic</source>
        <translation>Birthday cake.heic</translation>
    </message>
    <message>
        <source>Rendez-vous chez le garagiste.m4a</source>
        <translation>Appointment at the garage.m4a</translation>
    </message>
    <message>
        <source>Baignade au lac d'Annecy.mov</source>
        <translation>Swimming in Lake Annecy.mov</translation>
    </message>
    <message>
        <source>Chercher</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>factures de l'an dernier</source>
        <translation>last year's invoices</translation>
    </message>
    <message>
        <source>Fichiers trouvés · 7</source>
        <translation>Files found · 7</translation>
    </message>
    <message>
        <source>Agir sur les 7</source>
        <translation>Act on the 7</translation>
    </message>
    <message>
        <source>Documents</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Facture_Ondalis_2025-03.pdf</source>
        <translation>Invoice_Ondalis_2025-03.pdf</translation>
    </message>
    <message>
        <source>facture-garage-Marlot.pdf</source>
        <translation>invoice-garage-Marlot.pdf</translation>
    </message>
    <message>
        <source>Velmora – facture juin 2025.pdf</source>
        <translation>Velmora – invoice June 2025.pdf</translation>
    </message>
    <message>
        <source>Aperçu · Par type</source>
        <translation>Preview · By type</translation>
    </message>
    <message>
        <source>45 éléments</source>
        <translation>45 items</translation>
    </message>
    <message>
        <source>Téléchargements / Documents</source>
        <translation>Downloads / Documents</translation>
    </message>
    <message>
        <source>Téléchargements / Images</source>
        <translation>Downloads / Pictures</translation>
    </message>
    <message>
        <source>Téléchargements / Vidéos</source>
        <translation>Downloads / Videos</translation>
    </message>
    <message>
        <source>Téléchargements / Installeurs</source>
        <translation>Downloads / Installers</translation>
    </message>
    <message>
        <source>Ranger 45 éléments</source>
        <translation>Tidy 45 items</translation>
    </message>
    <message>
        <source>Fermer</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Clic droit ou %1, sur des fichiers</source>
        <translation>Right-click or %1, on files</translation>
    </message>
    <message>
        <source>Quorvane repère ton gestionnaire de fichiers, une seule fois</source>
        <translation>Quorvane finds your file manager, just once</translation>
    </message>
    <message>
        <source>C'est fait : le clic droit propose Quorvane</source>
        <translation>Done: right-click offers Quorvane</translation>
    </message>
    <message>
        <source>Installe l'action : elle s'affichera au clic droit</source>
        <translation>Install the action: it will show when you right-click</translation>
    </message>
    <message>
        <source>Ctrl+Z ou l'historique : tout se défait</source>
        <translation>Ctrl+Z or the history: everything is undone</translation>
    </message>
    <message>
        <source>Clic droit sur des fichiers, ou %1 puis un dossier</source>
        <translation>Right-click on files, or %1 then a folder</translation>
    </message>
    <message>
        <source>C'est fait : relance ton gestionnaire de fichiers pour le voir</source>
        <translation>Done: restart your file manager to see it</translation>
    </message>
    <message>
        <source>Clic droit, puis « %1 »</source>
        <translation>Right-click, then “%1”</translation>
    </message>
</context>
<context>
    <name>quorvane::CommandBarFlow</name>
    <message>
        <source>Barre Écrire ouverte</source>
        <translation>Write bar open</translation>
    </message>
    <message>
        <source>Rien à proposer pour cette sélection</source>
        <translation>Nothing to offer for this selection</translation>
    </message>
    <message>
        <source>Pas dans ta rosace : ajoute-la depuis Actions</source>
        <translation>Not in your rosette: add it from Actions</translation>
    </message>
</context>
<context>
    <name>quorvane::SearchWindowFlow</name>
    <message>
        <source>Chercher des fichiers. Tape un nom ou un mot de leur texte.</source>
        <translation>Search for files. Type a name or a word from their text.</translation>
    </message>
    <message>
        <source>. Espace coche ; les actions sont en bas. Retour ouvre la rosace sur les fichiers cochés. Ctrl+F corrige la recherche.</source>
        <translation>. Space checks; the actions are at the bottom. Return opens the rosette on the checked files. Ctrl+F corrects the search.</translation>
    </message>
</context>
<context>
    <name>quorvane::RenameFlow</name>
    <message>
        <source>Renommer demande l'option photos et sons de Quorvane AI</source>
        <translation>Renaming needs the Quorvane AI photos and sounds option</translation>
    </message>
    <message>
        <source>L'option photos et sons de Quorvane AI est en cours de téléchargement</source>
        <translation>The Quorvane AI photos and sounds option is downloading</translation>
    </message>
    <message>
        <source>Télécharger l'option (%1)</source>
        <translation>Download the option (%1)</translation>
    </message>
    <message>
        <source>Quorvane ne peut pas renommer cette sélection</source>
        <translation>Quorvane cannot rename this selection</translation>
    </message>
    <message>
        <source>D'après le texte lu</source>
        <translation>From the text read</translation>
    </message>
    <message>
        <source>Le nom dit peut-être déjà le contenu</source>
        <translation>The name may already say what it holds</translation>
    </message>
    <message>
        <source>Aucun nom trouvé.</source>
        <translation>No name found.</translation>
    </message>
    <message>
        <source>Le contenu de ces fichiers ne dit pas assez ce qu'ils sont pour leur trouver un nom.</source>
        <translation>These files do not say enough about what they are to find them a name.</translation>
    </message>
</context>
<context>
    <name>quorvane::UsualFlow</name>
    <message>
        <source>Quorvane AI n'est pas installé</source>
        <translation>Quorvane AI is not installed</translation>
    </message>
    <message>
        <source>Quorvane AI est en cours de téléchargement</source>
        <translation>Quorvane AI is downloading</translation>
    </message>
    <message>
        <source>Télécharger (310 Mo)</source>
        <translation>Download (310 MB)</translation>
    </message>
    <message>
        <source>Aucun dossier de destination : ajoute-en un depuis le menu</source>
        <translation>No destination folder: add one from the menu</translation>
    </message>
    <message>
        <source>L'analyse n'a pas pu se faire</source>
        <translation>The analysis could not be done</translation>
    </message>
    <message>
        <source>Les dossiers de destination sont introuvables</source>
        <translation>The destination folders cannot be found</translation>
    </message>
    <message>
        <source>Dossier choisi à la main</source>
        <translation>Folder chosen by hand</translation>
    </message>
    <message>
        <source>Déjà rangé.</source>
        <translation>Already tidy.</translation>
    </message>
    <message>
        <source>Chaque fichier est déjà dans son dossier de destination.</source>
        <translation>Every file is already in its destination folder.</translation>
    </message>
    <message>
        <source>%1 ira dans %2</source>
        <translation>%1 will go to %2</translation>
    </message>
</context>
</TS>
