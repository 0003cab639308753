/*
 * Fills the store from a package's key and keeps the student's answers in parallel lists, where
 * question q sits at index q - 1; loadKey sizes the answer list to the key, so the other methods
 * only see questions the key has.
 */
#include "AnswerStore.h"

void AnswerStore::loadKey(const TestInfoContent& content)
{
    types_.clear();
    keys_.clear();
    for (const AnswerKeyLine& line : content.key) {
        types_.append(line.type);
        keys_.append(line.answer);
    }
    answers_ = QStringList(types_.size(), QString());
    choiceCount_ = content.choiceCount;
}

void AnswerStore::setStudentAnswer(int q, const QString& answer)
{
    // Numbers outside 1 to questionCount are ignored, so the answer list never grows past the key.
    if (q >= 1 && q <= answers_.size()) {
        answers_[q - 1] = answer;
    }
}

int AnswerStore::firstUnanswered() const
{
    for (qsizetype i = 0; i < answers_.size(); ++i) {
        if (TrimAnswer(answers_.at(i)).isEmpty()) {
            return static_cast<int>(i) + 1;
        }
    }
    // A key with no lines also gives 0.
    return 0;
}

QString TrimAnswer(const QString& answer)
{
    // Everything up to and including the blank counts, as the classic Trim does.
    const auto isTrimmed = [](QChar c) {
        return c.unicode() <= 0x20 || c.isSpace();
    };
    qsizetype begin = 0;
    qsizetype end = answer.size();
    while (begin < end && isTrimmed(answer.at(begin))) {
        ++begin;
    }
    while (end > begin && isTrimmed(answer.at(end - 1))) {
        --end;
    }
    return answer.mid(begin, end - begin);
}
