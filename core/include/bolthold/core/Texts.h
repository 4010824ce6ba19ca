// Every text the user sees, in one place for both frontends.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace bolthold::core::texts {

// Replaces %1 to %9 in pattern by the arguments, in order.
std::string Fill(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// The program's name. Every text below writes "Bolthold" out itself rather than filling it in, so
// a change here reaches none of them.
inline constexpr std::string_view Product = "Bolthold";
// The title every message box carries, as Messages promises.
inline constexpr std::string_view MessageTitle = "Bolthold";
// No text in this file fills it in.
inline constexpr std::string_view Version = "5.0";
// Start-up. AlreadyRunning: a second copy was started and the first one's window could not be
// brought forward.
inline constexpr std::string_view AlreadyRunning = "Bolthold is already running.";
// Something that is not Bolthold holds the name Bolthold uses to run once per user.
inline constexpr std::string_view InstanceNameTaken =
    "Bolthold cannot start: another program holds the name Bolthold uses to make sure that it runs only once "
    "(%1). Close that program, or sign out and in again, then start Bolthold again.";
// %1 is the path that stands where the settings' lock file goes. The wording tells the user that
// the program runs on but can lock, unlock or save nothing until it is started again.
inline constexpr std::string_view SettingsLockBlocked =
    "Bolthold cannot save its settings: %1 stands where the settings' lock file goes, and it is not a file. "
    "Move it away and start Bolthold again. Until then nothing can be locked, unlocked or saved.";
// The settings folder or file cannot be used (%1, because %2), or the lock file that keeps a second
// copy from using the same settings cannot be taken: Bolthold does not start.
inline constexpr std::string_view SettingsUnusable =
    "Bolthold cannot open its settings at %1 (%2). Move away what stands there, or put the folder right, and "
    "start Bolthold again. Nothing was changed.";
// %1 is the lock file's path, and %2 a short reason in parentheses, of the kind NotAFile and
// NotAFolder give.
inline constexpr std::string_view GuardUnavailable =
    "Bolthold cannot start: it cannot take its lock file %1 (%2), which makes sure that no other copy of "
    "Bolthold uses your settings at the same time. Move away what stands there, or put the folder right, and "
    "start Bolthold again. Nothing was changed.";
// A reason phrase with no capital and no full stop, shaped to sit inside the parentheses of
// SettingsUnusable or GuardUnavailable as %2.
inline constexpr std::string_view NotAFile = "it is not a file";
// The same kind of reason, for a path that must be a folder.
inline constexpr std::string_view NotAFolder = "it is not a folder";

// The gate window.
inline constexpr std::string_view GateCaption = "Enter your password";
// Create mode: the prompt above the first box.
inline constexpr std::string_view CreatePrompt =
    "Please create a password which will prevent others using this program.";
// Create mode only. BoxesDiffer is the reply when the two boxes do not agree.
inline constexpr std::string_view RepeatPrompt = "Type it again below, to prevent spelling errors";
inline constexpr std::string_view RememberPrompt =
    "You will need to enter this password every time you start this program. Please remember it.";
// The only prompt in enter mode, where the gate shows one box.
inline constexpr std::string_view EnterPrompt = "Please enter your password.";
// The gate's one button, in both modes. Submit runs on it.
inline constexpr std::string_view EnterButton = "Enter";
// The reply to a password that does not match the record.
inline constexpr std::string_view WrongPassword = "Sorry, wrong password.";
// Create mode only: the two typed texts differ.
inline constexpr std::string_view BoxesDiffer =
    "There has been a spelling error - the two passwords do not match. Please try again";
// Create mode: the new verifier could not be written. After a reset the old record therefore stays
// in force.
inline constexpr std::string_view PasswordNotSaved =
    "Your password could not be saved, so it has not been set. Please try again.";
// For a record that is there but cannot be read as a verifier, as PasswordVerifier's Malformed
// describes. The gate stays shut.
inline constexpr std::string_view PasswordDamaged =
    "Your saved password is damaged and cannot be checked, so this program cannot be opened. Nothing has "
    "been changed.";
// For a store that cannot give the record back at all (Read gives std::nullopt), as opposed to a
// damaged value.
inline constexpr std::string_view PasswordUnreadable =
    "Your saved password cannot be read from the settings store, so this program cannot be opened. "
    "Nothing has been changed.";
// %1 is the reason the check failed. It is placed after the colon, and the pattern adds no full
// stop of its own.
inline constexpr std::string_view PasswordCheckFailed = "Sorry, the password could not be checked: %1";

// The main window's shell.
std::string MainCaption(std::string_view productPage);
// The menu's shown name. FileMenuMnemonic is the same text with its Alt letter marked.
inline constexpr std::string_view FileMenu = "File";
// WindowFlow's ResetPassword runs on this command and asks ResetQuestion before anything else.
inline constexpr std::string_view ResetCommand = "Change / Create Secure Password";
// The password reset question, its three parts separated by two CR LF line breaks.
std::string ResetQuestion();

// The main window's controls.
inline constexpr std::string_view ChosenFolderLabel = "Chosen Folder Text Box :";
// The three buttons start FolderLock's Lock, Unlock and Show.
inline constexpr std::string_view LockButton = "Lock";
inline constexpr std::string_view UnlockButton = "Unlock";
inline constexpr std::string_view ShowButton = "Show Locked Folder";
inline constexpr std::string_view FolderListTip = "Choose folder you want to lock here";
inline constexpr std::string_view ChosenFolderTip = "Folder name should display here";
// The folder is chosen in the folder list, whose path Lock receives as chosen.
inline constexpr std::string_view LockTip = "Select the folder from the menu and click here";
inline constexpr std::string_view UnlockTip = "This unlocks all known folders";
// What assistive technology reads where the windows show no text of their own: the names of the
// controls without a label beside them, the banner as a link, and the main window's description (its
// caption ends in a long file address). The mnemonics mark the letter Alt takes; the texts shown stay
// as above.
inline constexpr std::string_view DriveListName = "Drive";
// The accessible name of the folder list, which has no label beside it.
inline constexpr std::string_view FolderListName = "Folders";
// The banner is read as a link of this name. BannerDescription says what following it does.
inline constexpr std::string_view BannerName = "Instructions";
inline constexpr std::string_view BannerDescription = "Opens the instructions in your web browser";
// Read as the main window's description in place of its caption.
inline constexpr std::string_view MainDescription =
    "Bolthold: choose a folder with the drive and folder lists, then Lock, Unlock or Show Locked Folder";
// Each Mnemonic text is its shown text with this character put before the letter that Alt takes.
inline constexpr char MnemonicMarker = '&';
inline constexpr std::string_view FileMenuMnemonic = "&File";
inline constexpr std::string_view ResetCommandMnemonic = "&Change / Create Secure Password";
// %1 is the instructions page's address (Services::productPage), so the user can open it by hand
// when Browser::Open returns false.
inline constexpr std::string_view BrowserFailed =
    "Bolthold could not open the instructions in your web browser. You can open them yourself at this "
    "address: %1";

// The drive check.
inline constexpr std::string_view NotFixedDrive =
    "This software will only work on local, permanent hard disks; it does not support backup drives, flash "
    "drives, temporary drives etc";
// The drive check's other refusal, beside NotFixedDrive.
inline constexpr std::string_view NotRecognisedDrive = "Not a recognised local hard drive or format.";

// Lock, Unlock and Show Locked Folder.
inline constexpr std::string_view AlreadyLocked =
    "You have already locked one folder. This software only allows you to lock one folder at a time.";
// Lock's refusal when the chosen-folder text box is empty, which is its sign that no folder was
// chosen.
inline constexpr std::string_view ChooseFolder = "You must choose a folder.";
// The reply to Unlock or Show when the record names no folder, that is, when LockedFolder is
// empty.
inline constexpr std::string_view NoneLocked = "You have no folders locked at the moment";
inline constexpr std::string_view Locked = "%1 locked";
inline constexpr std::string_view Unlocked = "%1 unlocked";
// For a store that cannot give the record back. The command then changes nothing.
inline constexpr std::string_view SettingsUnreadable =
    "Bolthold cannot read its settings, so it cannot tell whether a folder is locked. Nothing was changed.";
// A damaged record: what it is, where a locked folder would be, and the way out.
inline constexpr std::string_view RecordDamagedAsk =
    "Bolthold cannot read its record of the locked folder: the record is damaged.%1\n\nA folder that "
    "Bolthold locked is kept, under the name %2, in the folder Bolthold was started from when it locked "
    "it%3.\n\nDo you want Bolthold to forget the damaged record? Nothing on disk moves: a locked folder "
    "stays "
    "where it is, and you can move it back by hand as the instructions say. Then you can lock a folder "
    "again.";
// Fills %1 of RecordDamagedAsk; its leading space joins it to "damaged.". Here %1 is the settings
// key whose value is damaged, and %2 is text that follows that key directly.
inline constexpr std::string_view RecordIsValue = " It is the value \"%1\" of Bolthold's settings%2.";
// The other filling of that %1, for a record whose path reads but whose lock place does not. %1 is
// the former path.
inline constexpr std::string_view RecordNamesFolder =
    " It names %1 as the locked folder, but where that folder was put cannot be read.";
// Fills %3 of RecordDamagedAsk with the recorded lock place, after a colon.
inline constexpr std::string_view LockPlaceRecorded = ": %1";
// Fills %3 instead when no lock place is recorded. %1 and %2 both name the folder the program was
// started from.
inline constexpr std::string_view LockPlaceGuessed = " (started from %1, that is %2)";
// The reply to Yes once Forget has cleared the record.
inline constexpr std::string_view RecordForgotten =
    "Bolthold has forgotten the damaged record of the locked folder. Nothing on disk was moved.";
// The reply to Yes when Forget returned false.
inline constexpr std::string_view RecordNotForgotten =
    "Bolthold could not forget the damaged record: its settings could not be written. Nothing was changed.";
// %1 is the chosen path, which is found missing when Lock runs.
inline constexpr std::string_view FolderGone = "%1 no longer exists. Please choose another folder.";
// %1 is the working directory. WorkDirGoneUnnamed serves when that path cannot be named.
inline constexpr std::string_view WorkDirGone =
    "The folder Bolthold was started from, %1, no longer exists, so Bolthold has nowhere to keep the locked "
    "folder. Start Bolthold again from a folder that exists. Nothing was changed.";
inline constexpr std::string_view WorkDirGoneUnnamed =
    "The folder Bolthold was started from no longer exists, so Bolthold has nowhere to keep the locked "
    "folder. Start Bolthold again from a folder that exists. Nothing was changed.";
// %1 is the folder, %2 the missing parent of its former path, and %3 where it is locked. %2 stands
// twice in the text.
inline constexpr std::string_view ParentGone =
    "%1 cannot be put back: the folder it came from, %2, no longer exists.\n\nIt is still safely locked at "
    "%3. Create %2 again and press Unlock, or move the locked folder back by hand as the instructions "
    "say.";
// A refusal made before anything is written. %2 is the working directory, which lies inside the
// chosen folder %1.
inline constexpr std::string_view FolderHoldsWorkDir =
    "%1 holds %2, the folder Bolthold keeps the locked folder in, so it cannot be locked. Please choose "
    "another folder, or start Bolthold from a folder outside it.";
// Only the home folder itself is refused; folders inside it may be locked.
inline constexpr std::string_view FolderIsHome =
    "%1 is your home folder, which Bolthold does not lock. Please choose a folder in it.";
// %2 is the settings file, SettingsStore::Location. A store kept in no file gives this refusal no
// cause.
inline constexpr std::string_view FolderHoldsSettings =
    "%1 holds %2, where Bolthold keeps its settings (your password and its record of the locked folder), so "
    "it cannot be locked. Please choose another folder.";
// %2 is why sealing failed. Nothing has been written at this point.
inline constexpr std::string_view NotSealed =
    "%1 was not locked: Bolthold could not seal its record (%2). Nothing was changed.";
// Writing the record, which comes before the move, returned false, so the folder never moved.
inline constexpr std::string_view RecordNotSaved =
    "%1 was not locked: Bolthold could not save its record of the locked folder. Nothing was changed.";
// %2 is one of the move-failure sentences below. The record was taken back, so nothing stays
// changed.
inline constexpr std::string_view LockMoveFailed = "%1 was not locked.\n\n%2\n\nNothing was changed.";
// The same failure, but RollBack returned false: the record stays and names a folder still in its
// place.
inline constexpr std::string_view LockMoveFailedRecordStuck =
    "%1 was not locked.\n\n%2\n\nThe folder is still in its place, but Bolthold could not clear its record "
    "of the lock; Unlock will clear it.";
// %3 is why hiding failed and %4 why the move back failed. The record is kept, so Unlock can still
// return the folder from %2.
inline constexpr std::string_view HideAndMoveBackFailed =
    "%1 was moved to %2, but Bolthold could not hide it (%3) nor move it back (%4).\n\nIt is still "
    "recorded as locked: use Unlock to put it back.";
// Hiding failed, but the move back worked and the record was taken back.
inline constexpr std::string_view HideFailed =
    "%1 was not locked: Bolthold could not hide it (%2).\n\nThe folder is back in its place. Nothing was "
    "changed.";
// Hiding failed and the folder is back, but the record could not be cleared.
inline constexpr std::string_view HideFailedRecordStuck =
    "%1 was not locked: Bolthold could not hide it (%2).\n\nThe folder is back in its place, but Bolthold "
    "could not clear its record of the lock; Unlock will clear it.";
// Unlock found nothing at the lock place %2 and the folder at its former path %1, so it cleared
// the record.
inline constexpr std::string_view NotLockedCleared = "%1 is not locked: it is in its place, and nothing is "
                                                     "at %2. Bolthold has cleared its record of the lock.";
// The lock place is empty and a folder stands at the former path: the record is cleared only when it is
// the folder that was locked.
inline constexpr std::string_view NotBackAnotherThere =
    "Bolthold cannot unlock %1: the locked folder is not at %2, where Bolthold put it, and the folder now at "
    "%1 is another one.\n\nThe locked folder may have moved with the folder that held it, %3. Find the "
    "folder "
    "named %4 and put it back at %2, or move it back to %1 by hand as the instructions say (after moving "
    "aside the folder that stands there now); then press Unlock. Bolthold keeps its record of the lock "
    "until then.";
// Used when the identity cannot settle the question. %3 is IdentityNotKept or IdentityUnreadable,
// %4 the folder that held the lock place, and %5 the name to look for. Fill matches the
// placeholders by number, not by where they stand.
inline constexpr std::string_view NotBackAsk =
    "Nothing is at %2, where Bolthold put the locked folder, and a folder stands at %1. Bolthold cannot "
    "tell whether it is the folder it locked: %3.\n\nIs the folder at %1 the one you locked? Answer Yes if "
    "it "
    "is (look at what it holds first): Bolthold then clears its record of the lock. Answer No to keep the "
    "record: the locked folder may have moved with the folder that held it, %4; find the folder named %5 "
    "and move it back as the instructions say.";
// Fills %3 of NotBackAsk when the record keeps no readable identity.
inline constexpr std::string_view IdentityNotKept =
    "its record of the lock does not say which folder that was (it was made by an older version of "
    "Bolthold, or that part of it is damaged)";
// Fills %3 of NotBackAsk when the folder at the former path cannot be examined.
inline constexpr std::string_view IdentityUnreadable = "the folder there cannot be examined";
// As NotLockedCleared, but clearing the record failed.
inline constexpr std::string_view NotLockedRecordStuck =
    "%1 is not locked: it is in its place, and nothing is at %2. But Bolthold could not clear its record of "
    "the lock.";
// %1 is the lock place, %2 the former path, and %3 one of the move-failure sentences. The record
// is left as it was.
inline constexpr std::string_view UnlockMoveFailed =
    "Bolthold could not move the locked folder from %1 back to %2.\n\n%3\n\nNothing was changed: the folder "
    "is still locked.";
// %2 is either empty or AttributesAlsoFailed, whose leading space joins it to this text.
inline constexpr std::string_view BackRecordStuck =
    "%1 is back in its place, but Bolthold could not clear its record of the lock; the next Unlock will "
    "clear it.%2";
inline constexpr std::string_view AttributesAlsoFailed =
    " Bolthold could not reset its attributes either (%1): check who may open it.";
// The folder is back, but giving back its mode or attributes failed. %2 gives the reason.
inline constexpr std::string_view BackAttributesFailed =
    "%1 is back in its place, but Bolthold could not reset its attributes (%2): check who may open it.";
// Fills a reason placeholder when the system gives no reason of its own.
inline constexpr std::string_view NoReason = "the system gave no reason";

// Why a move failed, as the sentence in the middle of the messages above.
inline constexpr std::string_view LockNotFound = "The folder no longer exists.";
// %1 is the name the folder would take in %2, the working directory. The move never overwrites
// what stands there.
inline constexpr std::string_view LockTargetExists =
    "Something named %1 already exists in %2, and Bolthold never replaces it.";
// %1 is the working directory. Moves are only made within one drive.
inline constexpr std::string_view LockCrossDevice =
    "It is on another drive than %1, the folder Bolthold keeps the locked folder in, and Bolthold only "
    "moves a folder within its drive. Start Bolthold from a folder on the same drive.";
// %1 is the system's reason.
inline constexpr std::string_view MoveInUse = "The folder or a file in it is in use by another program (%1).";
// Lock's wording. UnlockAccessDenied gives the same reason for Unlock.
inline constexpr std::string_view LockAccessDenied = "You are not allowed to move it (%1).";
// %1 is the working directory, found to lie inside the chosen folder at move time.
inline constexpr std::string_view LockIntoItself =
    "%1, the folder Bolthold keeps the locked folder in, lies inside it.";
// The sentence for any other move failure, with the system's reason as %1.
inline constexpr std::string_view MoveOther = "It could not be moved (%1).";
// The lock place is empty: where the locked folder was expected, and what to do.
inline constexpr std::string_view UnlockNothingThere =
    "There is nothing at %1, where Bolthold put the locked folder. It may have moved with the folder that "
    "held it, %2: find the folder named %3 and put it back at %1, or move it back to its place by hand as "
    "the instructions say; then press Unlock.";
// The variant used when no lock place was recorded and the working directory was searched. %1 is
// the path looked at, and %2 the name to find.
inline constexpr std::string_view UnlockNothingThereFromHere =
    "There is nothing at %1. Bolthold looks for the locked folder in the folder it is started from: start "
    "it from the folder it was started from when you locked the folder, or find the folder named %2 and "
    "move it back to its place by hand as the instructions say.";
// %1 is the former path, which is occupied.
inline constexpr std::string_view UnlockTargetExists =
    "Something already stands at %1, and Bolthold never replaces it. Move it away first.";
// %1 is the system's reason.
inline constexpr std::string_view UnlockCrossDevice = "The two places are on different drives (%1).";
// Unlock's wording of LockAccessDenied.
inline constexpr std::string_view UnlockAccessDenied = "You are not allowed to move it there (%1).";

} // namespace bolthold::core::texts
